/*
 * Initialises the data store and prints its file path, or prints the failure and returns 1.
 */
#include <cstdio>

#include "db/db.hpp"

int main() {
    auto db = db::init();
    if (!db) {
        std::fprintf(stderr, "%s\n", db.error().display().c_str());
        return 1;
    }
    std::printf("Data store ready: %s\n", (*db::data_dir() / "tally.db").c_str());
    return 0;
}
