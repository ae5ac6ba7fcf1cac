#pragma once
// The real router over a fresh database in a temporary folder, with the
// native add-ons scripted.
#include <memory>
#include <string>

#include "app/command_table.hpp"
#include "db/db.hpp"
#include "support/fake_platform.hpp"
#include "support/temp_dir.hpp"

namespace testing_support {

class CoreApp {
public:
    CoreApp() : app(platform) {
        auto opened = db::init_at(dir.path());
        if (!opened) throw std::runtime_error(opened.error().display());
        db = std::move(opened.value());
        app.db = db.get();
        app.data_dir = dir.path();
    }

    app::Outcome call(const std::string& name, const json::Json& args = json::Json::object()) {
        return app::commands().call(app, name, json::dump(args));
    }

    TempDir dir;
    FakePlatform platform;
    std::unique_ptr<db::Db> db;
    app::App app;
};

}  // namespace testing_support
