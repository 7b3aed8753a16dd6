// Image entries are outside input: decoded only as the format their name
// says, and refused from the header when they claim a size past the limit.
#include <SDL_image.h>
#include <gtest/gtest.h>
#include <unistd.h>

#include <cstdint>
#include <filesystem>
#include <string>
#include <vector>

#include "engine/assets/asset.h"
#include "engine/base/log.h"
#include "engine/files/files.h"

namespace engine {
namespace {

namespace fs = std::filesystem;
using Bytes = std::vector<std::uint8_t>;

// Picks the encoder in SavedPicture, and its integer value becomes part of the scratch file's
// name.
enum class Saved { Png, Jpeg, Bmp };

// A 5 x 3 picture in the given file format.
Bytes SavedPicture(Saved format) {
    // The savers used below write to a path, so the picture goes through a scratch file. The
    // process id keeps test processes running side by side apart, and the format number keeps the
    // formats apart within one process.
    const fs::path scratch =
        fs::temp_directory_path() / ("velmora_image_" + std::to_string(::getpid()) + "_" +
                                     std::to_string(static_cast<int>(format)));
    SDL_Surface* surface = SDL_CreateRGBSurfaceWithFormat(0, 5, 3, 32, SDL_PIXELFORMAT_RGBA32);
    SDL_FillRect(surface, nullptr, SDL_MapRGBA(surface->format, 20, 120, 220, 255));
    switch (format) {
        case Saved::Png: IMG_SavePNG(surface, scratch.c_str()); break;
        case Saved::Jpeg: IMG_SaveJPG(surface, scratch.c_str(), 90); break;
        case Saved::Bmp: SDL_SaveBMP(surface, scratch.c_str()); break;
    }
    SDL_FreeSurface(surface);
    // The file is read back whole before it is removed. A failed read ends up as an empty vector,
    // so a caller has to check the result before cutting into it.
    const auto text = Files::ReadText(scratch);
    fs::remove(scratch);
    const std::string bytes = text.value_or("");
    return Bytes(bytes.begin(), bytes.end());
}

// The CRC-32 that PNG chunks carry, worked out bit by bit without a table: the register starts as
// all ones, takes in each byte at its low end and is inverted on return.
std::uint32_t Crc32(const std::uint8_t* data, std::size_t size) {
    std::uint32_t crc = 0xFFFFFFFFu;
    for (std::size_t i = 0; i < size; ++i) {
        crc ^= data[i];
        // 0u - (crc & 1u) is a mask: all ones when the bit being shifted out is set, so the
        // polynomial is mixed in, and zero otherwise.
        for (int bit = 0; bit < 8; ++bit) crc = (crc >> 1) ^ (0xEDB88320u & (0u - (crc & 1u)));
    }
    return ~crc;
}

// Overwrites width bytes in place, highest byte first: 60000 (0xEA60) with width 2 becomes EA 60.
// The vector is not grown and no bound is checked, so at + width must not exceed its size.
void PutBigEndian(Bytes& bytes, std::size_t at, std::uint32_t value, int width) {
    for (int i = 0; i < width; ++i) {
        bytes[at + static_cast<std::size_t>(i)] =
            static_cast<std::uint8_t>(value >> (8 * (width - 1 - i)));
    }
}

// The PNG with its IHDR size replaced and the chunk's CRC made right again,
// so a decoder would believe it.
Bytes PngClaiming(Bytes png, std::uint32_t width, std::uint32_t height) {
    // The 8-byte signature, the chunk's 4-byte length and its 4-byte type put the width at 16 and
    // the height at 20. The CRC follows the 13 data bytes at 16 + 13 = 29 and must be computed
    // last, once both sizes are in place.
    PutBigEndian(png, 16, width, 4);
    PutBigEndian(png, 20, height, 4);
    PutBigEndian(png, 29, Crc32(png.data() + 12, 17), 4);  // over "IHDR" and its 13 bytes
    return png;
}

// The PNG with an ancillary chunk after IHDR that claims `length` bytes,
// followed by nothing: the file ends inside it.
Bytes PngWithRunawayChunk(const Bytes& png, std::uint32_t length) {
    // 33 is 8 bytes of signature plus 4 of length, 4 of type, 13 of data and 4 of CRC.
    Bytes out(png.begin(), png.begin() + 33);  // signature and IHDR
    const std::size_t at = out.size();
    out.resize(at + 8);
    PutBigEndian(out, at, length, 4);
    out[at + 4] = 't';
    out[at + 5] = 'E';
    out[at + 6] = 'X';
    out[at + 7] = 't';
    // Zeros pad the 41 bytes written so far to 286, far short of the length the test lets the
    // chunk claim.
    out.resize(286, 0);
    return out;
}

// The JPEG with its frame header's size replaced.
Bytes JpegClaiming(Bytes jpeg, std::uint16_t width, std::uint16_t height) {
    // The search starts past the two-byte start-of-image marker and stops at the first baseline
    // (FF C0) or progressive (FF C2) frame marker. Marker, 2-byte length and 1-byte precision
    // precede the sizes, so height sits at + 5 and width after it at + 7. The loop bound keeps the
    // last byte written, at + 8, inside the vector.
    for (std::size_t at = 2; at + 9 < jpeg.size(); ++at) {
        if (jpeg[at] == 0xFF && (jpeg[at + 1] == 0xC0 || jpeg[at + 1] == 0xC2)) {
            PutBigEndian(jpeg, at + 5, height, 2);
            PutBigEndian(jpeg, at + 7, width, 2);
            return jpeg;
        }
    }
    // Marks the test as failed but does not stop it; the caller goes on with unchanged bytes.
    ADD_FAILURE() << "no frame header in the JPEG fixture";
    return jpeg;
}

Bytes TextBytes(std::string_view text) {
    return Bytes(text.begin(), text.end());
}

// Collects the error lines logged during a test, so that a case can check how many there were and
// what they said. The hook captures the fixture's address, so TearDown has to remove it before the
// fixture goes away.
class ImageTest : public ::testing::Test {
protected:
    void SetUp() override {
        Log::SetConsoleLevel(LogLevel::Error);
        token_ = Log::AddHook([this](LogLevel level, std::string_view line) {
            if (level == LogLevel::Error) errors_.emplace_back(line);
        });
    }
    void TearDown() override {
        Log::RemoveHook(token_);
        Log::SetConsoleLevel(LogLevel::Info);
    }
    Log::HookToken token_ = 0;
    std::vector<std::string> errors_;
};

TEST_F(ImageTest, DecodedOnlyAsTheNamedFormatWithinTheSizeLimit) {
    const Bytes png = SavedPicture(Saved::Png);
    const Bytes jpeg = SavedPicture(Saved::Jpeg);
    const Bytes bmp = SavedPicture(Saved::Bmp);
    // The cases below cut these vectors at fixed offsets, up to 33 bytes into the PNG, so a
    // picture that was not saved has to stop the test here.
    ASSERT_GT(png.size(), 33u);
    ASSERT_GT(jpeg.size(), 20u);
    ASSERT_FALSE(bmp.empty());
    // A 286-byte scalable picture named .png: SDL_image's format sniffing
    // handed files like it to a rasteriser that never came back.
    const std::string vector_picture =
        R"(<svg xmlns="http://www.w3.org/2000/svg" width="4" height="4">)"
        R"(<path d="M0 0 L4 0 L4 4 Z" stroke="red" stroke-dasharray="0.000001"/></svg>)";

    struct Case {
        const char* name;
        const char* path;
        Bytes bytes;
        bool decodes;
        const char* reason;  // in the logged error when it does not
    };
    // 32200 x 32200 pixels at 4 bytes each is 4,147,360,000 bytes. The limit is inclusive: 4097
    // rows are refused from the header, while 4096 x 4096 passes that check and fails only in
    // decoding. The end chunk has no data and takes 12 bytes, so dropping 12 removes just that
    // chunk, and dropping 20 also takes the last 8 bytes of the chunk before it.
    const std::vector<Case> cases = {
        {"a PNG named .png", "ui/a.png", png, true, nullptr},
        {"a JPEG named .jpg", "ui/a.jpg", jpeg, true, nullptr},
        {"a JPEG named .JPEG", "ui/a.JPEG", jpeg, true, nullptr},
        {"a PNG named .jpg", "ui/a.jpg", png, false, "not a JPEG file"},
        {"a JPEG named .png", "ui/a.png", jpeg, false, "not a PNG file"},
        {"a BMP named .png", "ui/a.png", bmp, false, "not a PNG file"},
        {"a vector picture named .png", "ui/tiny.png", TextBytes(vector_picture), false,
         "not a PNG file"},
        {"a PNG claiming 32,200 x 32,200 (a 4.15 GB allocation)", "ui/huge.png",
         PngClaiming(png, 32200, 32200), false, "claims 32200 x 32200 pixels"},
        {"a PNG claiming one row too many", "ui/tall.png", PngClaiming(png, 1, 4097), false,
         "the limit is 4096"},
        {"a PNG claiming no width", "ui/flat.png", PngClaiming(png, 0, 3), false, "claims 0 x 3"},
        {"a PNG claiming 2^31 x 1", "ui/wide.png", PngClaiming(png, 0x80000000u, 1), false,
         "the limit is 4096"},
        {"a 286-byte PNG with a chunk claiming 2 GB (held the decoder for good)", "ui/runaway.png",
         PngWithRunawayChunk(png, 0x7FFFFFF0u), false, "a PNG chunk runs past the end of the file"},
        {"a PNG cut inside its image data", "ui/cut_data.png", Bytes(png.begin(), png.end() - 20),
         false, "a PNG chunk runs past the end"},
        {"a PNG without its end chunk", "ui/no_end.png", Bytes(png.begin(), png.end() - 12), false,
         "a PNG file cut before its end chunk"},
        {"a PNG claiming the limit, its data too short", "ui/edge.png",
         PngClaiming(png, 4096, 4096), false, "does not decode"},
        {"a JPEG claiming 60,000 x 60,000", "ui/huge.jpg", JpegClaiming(jpeg, 60000, 60000), false,
         "claims 60000 x 60000"},
        {"a PNG cut inside its header", "ui/cut.png", Bytes(png.begin(), png.begin() + 20), false,
         "not a PNG file"},
        {"a PNG cut after its header", "ui/header_only.png", Bytes(png.begin(), png.begin() + 33),
         false, "a PNG file cut before its end chunk"},
        {"a JPEG cut before its frame header", "ui/cut.jpg", Bytes(jpeg.begin(), jpeg.begin() + 4),
         false, "without a readable frame header"},
        {"empty bytes", "ui/empty.png", Bytes{}, false, "not a PNG file"},
    };
    for (const Case& c : cases) {
        // Lines from the previous case must not count towards this one.
        errors_.clear();
        const auto asset = MakeAsset(c.path, "", AssetKind::Image, c.bytes);
        EXPECT_EQ(asset != nullptr, c.decodes) << c.name;
        if (c.decodes) {
            const auto image = std::dynamic_pointer_cast<ImageAsset>(asset);
            ASSERT_NE(image, nullptr) << c.name;
            EXPECT_EQ(image->Width(), 5) << c.name;
            EXPECT_EQ(image->Height(), 3) << c.name;
            EXPECT_TRUE(errors_.empty()) << c.name;
        } else {
            // A refusal logs one line, no more. ASSERT rather than EXPECT, because the next checks
            // index errors_[0].
            ASSERT_EQ(errors_.size(), 1u) << c.name;
            EXPECT_NE(errors_[0].find(c.path), std::string::npos) << errors_[0];
            EXPECT_NE(errors_[0].find(c.reason), std::string::npos) << c.name << ": " << errors_[0];
        }
    }
}

TEST_F(ImageTest, HeaderIsReadWithoutDecoding) {
    const Bytes png = SavedPicture(Saved::Png);
    const auto header = ReadImageHeader(png, "a.png");
    ASSERT_TRUE(header);
    EXPECT_EQ(header->format, ImageFormat::Png);
    EXPECT_EQ(header->width, 5);
    EXPECT_EQ(header->height, 3);
    const auto jpeg = ReadImageHeader(SavedPicture(Saved::Jpeg), "a.jpeg");
    ASSERT_TRUE(jpeg);
    EXPECT_EQ(jpeg->format, ImageFormat::Jpeg);
    EXPECT_EQ(jpeg->width, 5);
    EXPECT_EQ(jpeg->height, 3);
    std::string error;
    // The name alone settles the format, so even sound PNG bytes are refused under an extension
    // that is not listed. The error text goes to the optional last argument.
    EXPECT_FALSE(ReadImageHeader(png, "a.gif", &error));
    EXPECT_EQ(error, "images are PNG or JPEG files, named .png, .jpg or .jpeg");
}

}  // namespace
}  // namespace engine
