/*
 * Builds the display texts of backup errors, each a fixed Chinese prefix plus the detail, and the
 * text of I/O failures as system message plus errno value.
 */
#include "commands/backup/error.hpp"

#include <fmt/format.h>

namespace commands::backup {

std::string io_text(const std::error_code& ec) {
    return fmt::format("{} (os error {})", ec.message(), ec.value());
}

BackupError BackupError::io(const std::error_code& ec) { return io(io_text(ec)); }

std::string BackupError::display() const {
    switch (kind) {
        case Kind::Invalid: return fmt::format("不是有效的备份文件: {}", detail);
        case Kind::UnsupportedVersion: return "备份文件版本不受支持";
        case Kind::InvalidMode: return "无效的导入模式";
        case Kind::Json: return fmt::format("备份文件解析失败: {}", detail);
        case Kind::Zip: return fmt::format("打包/解包失败: {}", detail);
        case Kind::Io: return fmt::format("文件读写失败: {}", detail);
        // Sqlite and Db share the database prefix; a Db detail already holds the data store's own
        // prefix.
        case Kind::Sqlite:
        case Kind::Db: break;
    }
    return fmt::format("数据库错误: {}", detail);
}

}  // namespace commands::backup
