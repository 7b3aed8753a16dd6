/*
 * Wraps SQLite's default VFS so that a test can make writes and truncations fail on demand.
 * Register() fills in the two method tables and hands the VFS to SQLite; a connection that names
 * it then gets its files from Open(), which opens a base file behind ours. File calls find that
 * base file right after our header, while calls on the VFS itself go through g_base. Write() and
 * Truncate() first consult g_full, the shared flag that SetFull() sets. Register() has to run
 * before a connection asks for the VFS by name.
 */
#include "full_disk_vfs.h"

#include <atomic>
#include <cstring>

namespace engine::testing {
namespace {

// Read on each write and truncation, not at open, so a change also reaches files that are already
// open. It is atomic because a test may flip it while another thread writes.
std::atomic<bool> g_full{false};
sqlite3_vfs* g_base = nullptr;
// SQLite keeps a pointer to a registered VFS instead of a copy, so this needs static storage.
sqlite3_vfs g_vfs{};
sqlite3_io_methods g_methods{};

// Our file: the base VFS's file follows it in the same allocation.
struct File {
    // Must stay the first member: SQLite sees our file as a plain sqlite3_file and reads pMethods
    // from it, and Of() casts that pointer straight back.
    sqlite3_file base_header;
    sqlite3_file* Real() { return reinterpret_cast<sqlite3_file*>(this + 1); }
};
File* Of(sqlite3_file* file) {
    return reinterpret_cast<File*>(file);
}
const sqlite3_io_methods* RealMethods(sqlite3_file* file) {
    return Of(file)->Real()->pMethods;
}

int Close(sqlite3_file* f) {
    return RealMethods(f)->xClose(Of(f)->Real());
}
int Read(sqlite3_file* f, void* buffer, int amount, sqlite3_int64 offset) {
    return RealMethods(f)->xRead(Of(f)->Real(), buffer, amount, offset);
}
int Write(sqlite3_file* f, const void* buffer, int amount, sqlite3_int64 offset) {
    // Returns before the base file is touched, so nothing is partly written. Overwriting bytes
    // inside the current size fails too, not just growth.
    if (g_full) return SQLITE_FULL;
    return RealMethods(f)->xWrite(Of(f)->Real(), buffer, amount, offset);
}
int Truncate(sqlite3_file* f, sqlite3_int64 size) {
    if (g_full) return SQLITE_FULL;
    return RealMethods(f)->xTruncate(Of(f)->Real(), size);
}
int Sync(sqlite3_file* f, int flags) {
    return RealMethods(f)->xSync(Of(f)->Real(), flags);
}
int FileSize(sqlite3_file* f, sqlite3_int64* size) {
    return RealMethods(f)->xFileSize(Of(f)->Real(), size);
}
int Lock(sqlite3_file* f, int level) {
    return RealMethods(f)->xLock(Of(f)->Real(), level);
}
int Unlock(sqlite3_file* f, int level) {
    return RealMethods(f)->xUnlock(Of(f)->Real(), level);
}
int CheckReservedLock(sqlite3_file* f, int* out) {
    return RealMethods(f)->xCheckReservedLock(Of(f)->Real(), out);
}
int FileControl(sqlite3_file* f, int op, void* arg) {
    return RealMethods(f)->xFileControl(Of(f)->Real(), op, arg);
}
int SectorSize(sqlite3_file* f) {
    return RealMethods(f)->xSectorSize(Of(f)->Real());
}
int DeviceCharacteristics(sqlite3_file* f) {
    return RealMethods(f)->xDeviceCharacteristics(Of(f)->Real());
}
int ShmMap(sqlite3_file* f, int page, int size, int extend, void volatile** out) {
    return RealMethods(f)->xShmMap(Of(f)->Real(), page, size, extend, out);
}
int ShmLock(sqlite3_file* f, int offset, int n, int flags) {
    return RealMethods(f)->xShmLock(Of(f)->Real(), offset, n, flags);
}
void ShmBarrier(sqlite3_file* f) {
    RealMethods(f)->xShmBarrier(Of(f)->Real());
}
int ShmUnmap(sqlite3_file* f, int remove) {
    return RealMethods(f)->xShmUnmap(Of(f)->Real(), remove);
}

int Open(sqlite3_vfs*, sqlite3_filename name, sqlite3_file* file, int flags, int* out_flags) {
    File* ours = Of(file);
    // Clears the base file's pMethods, so that it reads as null below if the base open fails
    // without setting it.
    std::memset(ours->Real(), 0, static_cast<std::size_t>(g_base->szOsFile));
    const int code = g_base->xOpen(g_base, name, ours->Real(), flags, out_flags);
    // Without methods the file is not open and SQLite will not close it.
    file->pMethods = ours->Real()->pMethods ? &g_methods : nullptr;
    return code;
}
int Delete(sqlite3_vfs*, const char* name, int sync) {
    return g_base->xDelete(g_base, name, sync);
}
int Access(sqlite3_vfs*, const char* name, int flags, int* out) {
    return g_base->xAccess(g_base, name, flags, out);
}
int FullPathname(sqlite3_vfs*, const char* name, int size, char* out) {
    return g_base->xFullPathname(g_base, name, size, out);
}
int Randomness(sqlite3_vfs*, int size, char* out) {
    return g_base->xRandomness(g_base, size, out);
}
int SleepFor(sqlite3_vfs*, int microseconds) {
    return g_base->xSleep(g_base, microseconds);
}
int CurrentTime(sqlite3_vfs*, double* out) {
    return g_base->xCurrentTime(g_base, out);
}
int GetLastError(sqlite3_vfs*, int size, char* out) {
    return g_base->xGetLastError ? g_base->xGetLastError(g_base, size, out) : 0;
}
int CurrentTimeInt64(sqlite3_vfs*, sqlite3_int64* out) {
    return g_base->xCurrentTimeInt64(g_base, out);
}

}  // namespace

void FullDiskVfs::Register() {
    // A second run would zero g_vfs while SQLite still has it linked in its list of VFSes.
    if (g_base != nullptr) return;
    g_base = sqlite3_vfs_find(nullptr);
    // Version 2 includes the shared memory calls that WAL mode needs. The two nulls are the memory
    // mapping calls of version 3, which SQLite does not use at this version.
    g_methods = sqlite3_io_methods{2,
                                   Close,
                                   Read,
                                   Write,
                                   Truncate,
                                   Sync,
                                   FileSize,
                                   Lock,
                                   Unlock,
                                   CheckReservedLock,
                                   FileControl,
                                   SectorSize,
                                   DeviceCharacteristics,
                                   ShmMap,
                                   ShmLock,
                                   ShmBarrier,
                                   ShmUnmap,
                                   nullptr,
                                   nullptr};
    g_vfs = sqlite3_vfs{};
    g_vfs.iVersion = 2;
    // SQLite allocates this many bytes per file: with an 8-byte header and a base size of 120 it
    // would be 128, the base file starting at byte 8.
    g_vfs.szOsFile = static_cast<int>(sizeof(File)) + g_base->szOsFile;
    g_vfs.mxPathname = g_base->mxPathname;
    g_vfs.zName = kName;
    g_vfs.xOpen = Open;
    g_vfs.xDelete = Delete;
    g_vfs.xAccess = Access;
    g_vfs.xFullPathname = FullPathname;
    g_vfs.xDlOpen = nullptr;
    g_vfs.xRandomness = Randomness;
    g_vfs.xSleep = SleepFor;
    g_vfs.xCurrentTime = CurrentTime;
    g_vfs.xGetLastError = GetLastError;
    g_vfs.xCurrentTimeInt64 = CurrentTimeInt64;
    sqlite3_vfs_register(&g_vfs, 0);
}

void FullDiskVfs::SetFull(bool full) {
    g_full = full;
}

}  // namespace engine::testing
