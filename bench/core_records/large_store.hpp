#pragma once
// A realistic large store: five years of work in 50 projects.
#include <filesystem>
#include <memory>
#include <string>
#include <vector>

#include "db/db.hpp"

namespace bench {

struct StoreShape {
    int projects = 50;
    int tasks = 100'000;
    int years = 5;
    double done_share = 0.95;
    int picture_icons = 6;             // projects with a PNG data-URL icon
    size_t picture_png_bytes = 45'000;  // a 256x256 PNG of mixed content
};

struct LargeStore {
    std::unique_ptr<db::Db> db;
    std::vector<std::string> project_ids;  // in creation order
    std::vector<std::string> pending_task_ids;
    std::vector<std::string> done_task_ids;
};

// Creates the data folder `dir` (which must not hold a store yet) and fills it.
LargeStore generate(const std::filesystem::path& dir, const StoreShape& shape = {});

}  // namespace bench
