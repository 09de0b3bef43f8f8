// An SQLite file layer over the default one that fails as a full disk does, on demand: writes
// report SQLITE_FULL and the shared-memory index cannot grow. It also counts the sleeps SQLite
// asks of it (a busy timeout waits through them). Pass FaultyVfs::name() where a store takes a
// file layer.
#pragma once

#include <sqlite3.h>

#include <functional>

namespace engine::testing {

class FaultyVfs {
public:
    /// While set, every write and every growth of the shared-memory index fails.
    static inline bool diskFull = false;
    /// How often SQLite has slept through this layer (waiting for a lock held elsewhere).
    static inline int sleeps = 0;
    /// Called at each such sleep (a test lets go of its lock there).
    static inline std::function<void()> onSleep;

    /// Registers the layer once (not as the default) and returns its name.
    static const char* name() {
        static const char* registered = [] {
            static sqlite3_vfs vfs = *sqlite3_vfs_find(nullptr);
            base() = sqlite3_vfs_find(nullptr);
            vfs.zName = "faulty";
            vfs.szOsFile = static_cast<int>(sizeof(File)) + base()->szOsFile;
            vfs.xOpen = &open;
            vfs.xSleep = [](sqlite3_vfs*, int microseconds) {
                ++sleeps;
                if (onSleep) onSleep();
                return base()->xSleep(base(), microseconds);
            };
            sqlite3_vfs_register(&vfs, 0);
            return vfs.zName;
        }();
        return registered;
    }

private:
    // The header must stay the first member, because SQLite's sqlite3_file pointer is cast to
    // File. real() is the address just past this struct.
    struct File {
        sqlite3_file header;
        sqlite3_file* real() { return reinterpret_cast<sqlite3_file*>(this + 1); }
    };
    static sqlite3_vfs*& base() {
        static sqlite3_vfs* b = nullptr;
        return b;
    }
    static sqlite3_file* real(sqlite3_file* f) { return reinterpret_cast<File*>(f)->real(); }
    static const sqlite3_io_methods* io(sqlite3_file* f) { return real(f)->pMethods; }

    static int open(sqlite3_vfs*, sqlite3_filename name, sqlite3_file* f, int openFlags,
                    int* outFlags) {
        // The entries are positional and must follow the order of sqlite3_io_methods. Version 3
        // covers the shared-memory and the fetch calls.
        static const sqlite3_io_methods methods = {
            3,
            [](sqlite3_file* x) { return io(x)->xClose(real(x)); },
            [](sqlite3_file* x, void* b, int n, sqlite3_int64 at) {
                return io(x)->xRead(real(x), b, n, at);
            },
            [](sqlite3_file* x, const void* b, int n, sqlite3_int64 at) {
                // Only writing fails; reads, truncation and syncs still reach the real file.
                return diskFull ? SQLITE_FULL : io(x)->xWrite(real(x), b, n, at);
            },
            [](sqlite3_file* x, sqlite3_int64 size) { return io(x)->xTruncate(real(x), size); },
            [](sqlite3_file* x, int how) { return io(x)->xSync(real(x), how); },
            [](sqlite3_file* x, sqlite3_int64* size) { return io(x)->xFileSize(real(x), size); },
            [](sqlite3_file* x, int level) { return io(x)->xLock(real(x), level); },
            [](sqlite3_file* x, int level) { return io(x)->xUnlock(real(x), level); },
            [](sqlite3_file* x, int* out) { return io(x)->xCheckReservedLock(real(x), out); },
            [](sqlite3_file* x, int op, void* arg) {
                return io(x)->xFileControl(real(x), op, arg);
            },
            [](sqlite3_file* x) { return io(x)->xSectorSize(real(x)); },
            [](sqlite3_file* x) { return io(x)->xDeviceCharacteristics(real(x)); },
            [](sqlite3_file* x, int region, int size, int extend, void volatile** out) {
                // Mapping a region without asking for growth still works while the disk is full.
                if (diskFull && extend) return SQLITE_IOERR_SHMSIZE;
                return io(x)->xShmMap(real(x), region, size, extend, out);
            },
            [](sqlite3_file* x, int offset, int n, int how) {
                return io(x)->xShmLock(real(x), offset, n, how);
            },
            [](sqlite3_file* x) { io(x)->xShmBarrier(real(x)); },
            [](sqlite3_file* x, int remove) { return io(x)->xShmUnmap(real(x), remove); },
            [](sqlite3_file* x, sqlite3_int64 at, int n, void** out) {
                return io(x)->xFetch(real(x), at, n, out);
            },
            [](sqlite3_file* x, sqlite3_int64 at, void* p) {
                return io(x)->xUnfetch(real(x), at, p);
            },
        };
        // Our table is installed only if the default layer set its own, even when it returns an
        // error. SQLite closes a file whose table is set, and xClose here needs the real one to
        // forward to.
        f->pMethods = nullptr;
        const int rc = base()->xOpen(base(), name, real(f), openFlags, outFlags);
        if (real(f)->pMethods) f->pMethods = &methods;
        return rc;
    }
};

}  // namespace engine::testing
