#pragma once
#include "app/router.hpp"

namespace commands::backup {
// export_data, pick_backup_file, preview_import, import_data, clear_all_data.
void register_backup_commands(app::Router& r);
}  // namespace commands::backup
