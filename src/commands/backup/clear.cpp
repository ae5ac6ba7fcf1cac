// Clearing all data but the settings.
#include <unistd.h>

#include "commands/backup/backup.hpp"
#include "commands/backup/import_rows.hpp"

namespace commands::backup {

core::Status<BackupError> clear_all_data(db::Db& db, const std::filesystem::path& data_dir) {
    auto guard = db.lock();
    auto& conn = guard.conn();
    std::vector<std::string> paths;
    try {
        auto st = conn.prepare("SELECT file_path FROM ai_logs");
        while (st.step()) paths.push_back(st.text(0));
        sqlite::Transaction tx(conn);
        delete_user_rows(conn);
        tx.commit();
    } catch (const sqlite::Error& e) {
        return core::Err{BackupError::sqlite(e.what())};
    }
    // Only once the rows are gone, so a failed clear keeps every log.
    for (const auto& p : paths) {
        auto rel = safe_log_rel(p);
        if (!rel) continue;
        // A missing file or a directory stays as it is.
        ::unlink((data_dir / *rel).c_str());
    }
    try {
        db::seed_default_project(conn);
    } catch (const sqlite::Error& e) {
        return core::Err{BackupError::db(db::DbError::sqlite(e.what()).display())};
    }
    return core::Unit{};
}

}  // namespace commands::backup
