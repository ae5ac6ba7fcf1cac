#!/usr/bin/env bash
# Runs the settings and icon commands through tally-testhost and compares
# the JSON lines it prints.
set -euo pipefail
host=$1
data=$(mktemp -d)
trap 'rm -rf "$data"' EXIT

actual=$(env -u LANGUAGE -u LC_ALL -u LC_MESSAGES -u APPIMAGE LANG=zh_CN.UTF-8 XDG_DATA_HOME="$data" "$host" 2>/dev/null <<'LINES'
{"cmd":"get_language"}
{"cmd":"set_language","args":{"lang":" zh-CN "}}
{"cmd":"get_language"}
{"cmd":"set_language","args":{"lang":"ZH-cn"}}
{"cmd":"set_deepseek_config","args":{"input":{"baseUrl":" http://127.0.0.1:1/v1 ","model":"","apiKey":"sk-secret","provider":"anthropic"}}}
{"cmd":"get_deepseek_config"}
{"cmd":"test_deepseek_connection","args":{}}
{"cmd":"get_update_capability"}
{"cmd":"get_system_locale"}
{"cmd":"is_vel_build"}
{"cmd":"open_url","args":{"url":"https://example.com/"}}
{"cmd":"open_url","args":{"url":"file:///etc/passwd"}}
{"dialog":"file:///tmp/a%20b.png"}
{"cmd":"pick_project_icon"}
{"cmd":"pick_project_icon"}
{"cmd":"crop_project_icon","args":{"path":"/nope.png","input":{"sx":0,"sy":0,"sw":0,"sh":5}}}
{"cmd":"load_project_icon_preview","args":{"path":"/nope.png"}}
{"cmd":"Get_Language"}
LINES
)
# Nothing listens on loopback port 1; only the prefix of the refusal is stable.
actual=$(sed -E 's/"ai\.request: [^"]*"/"ai.request: …"/' <<<"$actual")

expected=$(cat <<'OUT'
{"ok":true,"value":"auto"}
{"ok":true,"value":null}
{"ok":true,"value":"zh-CN"}
{"ok":false,"error":"settings.invalid_language"}
{"ok":true,"value":null}
{"ok":true,"value":{"hasApiKey":true,"baseUrl":"http://127.0.0.1:1/v1","model":"deepseek-chat","provider":"anthropic"}}
{"ok":false,"error":"ai.request: …"}
{"ok":true,"value":"website"}
{"ok":true,"value":"zh-CN"}
{"ok":true,"value":true}
{"opened":"https://example.com/"}
{"ok":true,"value":null}
{"ok":false,"error":"只能打开 http、https 或 mailto 链接"}
{"ok":true,"value":"/tmp/a b.png"}
{"ok":true,"value":null}
{"ok":false,"error":"裁剪区域无效"}
{"ok":false,"error":"读取图片失败: No such file or directory (os error 2)"}
{"ok":false,"error":"Command Get_Language not found"}
OUT
)
diff <(echo "$expected") <(echo "$actual")
