#include "store/TestDatabase.h"

#include <filesystem>
#include <unistd.h>

namespace rb::server::test {

std::string FreshDatabase(const std::string& name) {
    const std::string path = "/tmp/rb-" + name + "-" + std::to_string(getpid()) + ".db";
    DropDatabase(path);
    return path;
}

void DropDatabase(const std::string& address) {
    for (const char* suffix : {"", "-wal", "-shm"}) {
        std::filesystem::remove(address + suffix);
    }
}

} // namespace rb::server::test
