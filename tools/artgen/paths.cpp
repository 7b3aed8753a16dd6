// Win-flight paths from parametric shapes, written as the game reads them:
// "x y" pairs separated by single blanks, a few pairs to a line, in pixels of
// the 1080 x 1920 design screen (y grows upwards from the bottom edge).
#include <cmath>
#include <fstream>
#include <sstream>
#include <stdexcept>
#include <utility>
#include <vector>

#include "art.h"

namespace velmora::artgen {
namespace {

// A point of the unit shape at t in [0, 1), roughly inside -1..1 both ways.
std::pair<double, double> ShapePoint(const std::string& shape, double t, double turns) {
    const double a = 2 * M_PI * t;
    if (shape == "heart") {
        const double x = 16 * std::pow(std::sin(a), 3);
        const double y =
            13 * std::cos(a) - 5 * std::cos(2 * a) - 2 * std::cos(3 * a) - std::cos(4 * a);
        return {x / 17.0, y / 17.0};
    }
    if (shape == "infinity") {
        const double d = 1 + std::sin(a) * std::sin(a);
        return {std::cos(a) / d, std::sin(a) * std::cos(a) / d * 1.6};
    }
    if (shape == "spiral") {
        // Outwards from the centre, then back in on a second arm.
        const double r = t < 0.5 ? t * 2 : (1 - t) * 2;
        const double b = 2 * M_PI * turns * t;
        return {r * std::cos(b), r * std::sin(b)};
    }
    if (shape == "star") {
        // A five-pointed star traced point to point, corners softened by the curve.
        const double r = 0.62 + 0.38 * std::cos(5 * a);
        return {r * std::sin(a), r * std::cos(a)};
    }
    if (shape == "wave") {
        // Across the screen and back, a sine each way.
        const double x = t < 0.5 ? -1 + 4 * t : 3 - 4 * t;
        const double y = std::sin(turns * M_PI * x) * (t < 0.5 ? 0.6 : -0.6);
        return {x, y};
    }
    throw std::runtime_error("unknown path shape '" + shape + "'");
}

}  // namespace

void MakePath(const nlohmann::json& recipe, const std::string& out_txt) {
    const std::string shape = recipe.at("shape").get<std::string>();
    const int count = recipe.value("points", 96);
    if (count < 2 || count > 2000) throw std::runtime_error("a path needs 2..2000 points");
    const double half_w = recipe.at("size").at(0).get<double>() / 2;
    const double half_h = recipe.at("size").at(1).get<double>() / 2;
    const double cx = recipe.at("centre").at(0).get<double>();
    const double cy = recipe.at("centre").at(1).get<double>();
    const double turns = recipe.value("turns", 3.0);
    std::ostringstream text;
    for (int i = 0; i < count; ++i) {
        const auto [x, y] = ShapePoint(shape, static_cast<double>(i) / count, turns);
        text << std::lround(cx + x * half_w) << ' ' << std::lround(cy + y * half_h);
        text << ((i + 1) % 4 == 0 || i + 1 == count ? "\n" : " ");
    }
    std::ofstream out(out_txt, std::ios::binary);
    if (!out) throw std::runtime_error("cannot write " + out_txt);
    out << text.str();
}

}  // namespace velmora::artgen
