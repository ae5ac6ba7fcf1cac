// The backup commands of the router.
#include "commands/backup/backup.hpp"
#include "commands/backup/files.hpp"
#include "commands/backup/register.hpp"

namespace commands::backup {
namespace {

// The one filter shared by the save dialog and the file picker; it offers only files with the zip
// extension.
const std::vector<app::FileFilter> kFilter{{"TallyLoom 备份", {"zip"}}};

// A data directory set on the app wins; otherwise db::data_dir decides, and its failure becomes an
// Invalid backup error carrying that error's display text.
core::Result<std::filesystem::path, BackupError> data_folder(app::App& app) {
    if (!app.data_dir.empty()) return app.data_dir;
    auto dir = db::data_dir();
    if (!dir) return core::Err{BackupError::invalid(dir.error().display())};
    return *dir;
}

// Builds the archive (the Db lock is released before the dialog opens),
// asks where to save it and writes it there.
core::Result<json::Json, BackupError> export_data(app::App& app, db::Db& db) {
    auto dir = data_folder(app);
    if (!dir) return core::Err{dir.error()};
    auto bytes = build_backup_zip(db, *dir);
    if (!bytes) return core::Err{bytes.error()};
    auto target = app.platform.save_file(export_file_name(), kFilter);
    // A save dialog that yields no target is not an error: the call finishes with a JSON null.
    if (!target) return json::Json(nullptr);
    // write_file_atomic returns an empty error code on success, so only a failure enters this
    // branch.
    if (auto ec = write_file_atomic(*target, *bytes)) return core::Err{BackupError::io(ec)};
    return json::Json(*target);
}

}  // namespace

void register_backup_commands(app::Router& r) {
    r.add("export_data", app::Mode::Sync, [](app::Call& c) { return app::finish(export_data(c.app(), c.db())); });
    // The explicit json::Json return type lets the null branch and the path branch agree.
    r.add("pick_backup_file", app::Mode::Sync, [](app::Call& c) -> json::Json {
        auto path = c.app().platform.pick_file(kFilter);
        if (!path) return nullptr;
        return *path;
    });
    r.add("preview_import", app::Mode::Sync, [](app::Call& c) {
        auto path = c.arg<std::string>("path");
        return app::finish(preview_import(c.db(), path));
    });
    r.add("import_data", app::Mode::Sync, [](app::Call& c) {
        auto path = c.arg<std::string>("path");
        auto mode = c.arg<std::string>("mode");
        auto& db = c.db();
        auto dir = data_folder(c.app());
        // The Result type is spelled out so both branches hand app::finish the same type as
        // import_zip returns.
        if (!dir) return app::finish(core::Result<ImportSummary, BackupError>(core::Err{dir.error()}));
        return app::finish(import_zip(db, *dir, path, mode));
    });
    r.add("clear_all_data", app::Mode::Sync, [](app::Call& c) {
        auto& db = c.db();
        auto dir = data_folder(c.app());
        // Spelled out as a Status so it matches what clear_all_data returns.
        if (!dir) return app::finish(core::Status<BackupError>(core::Err{dir.error()}));
        return app::finish(clear_all_data(db, *dir));
    });
}

}  // namespace commands::backup
