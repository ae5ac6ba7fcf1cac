"""The 27 achievement ids in definition order, with their Chinese names."""

NAMES = {
    "first_task": "迈出第一步",
    "ten_tasks": "渐入佳境",
    "one_hour": "一小时",
    "first_critical": "关键一击",
    "first_live": "项目上线",
    "first_review": "初次复盘",
    "streak_3": "三日之约",
    "fifty_tasks": "小有所成",
    "hundred_tasks": "百事通",
    "ten_hours": "十小时",
    "fifty_hours": "半百时",
    "hundred_hours": "百时功",
    "ten_reviews": "复盘达人",
    "fifty_reviews": "复盘半百",
    "fifty_important": "中流砥柱",
    "five_live": "五线上线",
    "first_core": "核心之心",
    "streak_5": "五日不息",
    "day_480": "日进八时",
    "day_576": "全力以赴",
    "day_720": "单日十二时",
    "day_960": "极限一日",
    "five_hundred_tasks": "五百事",
    "thousand_tasks": "千事达人",
    "five_hundred_hours": "五百时",
    "thousand_hours": "千时侯",
    "hundred_reviews": "复盘百篇",
}
IDS = list(NAMES)
VARIANTS = ("unlocked", "locked-light", "locked-dark")
