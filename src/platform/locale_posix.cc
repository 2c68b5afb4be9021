// The locale items from the user's locale, or from the one a job names,
// opened as an object of its own (newlocale, nl_langinfo_l) rather than made
// the process's locale. In
// embedded mode the database engine runs inside this process and formats
// numbers with the C library, so a process-wide LC_NUMERIC would put the
// user's decimal comma into texts the SQL builds. Only LC_CTYPE is taken from
// the environment: the client library converts the user name, password and
// database path from that character set.
//
// The neutral locale ("C", "POSIX" and their codeset forms such as
// "C.UTF-8") supplies nothing, so its users get the program's defaults. The
// date and time items that strftime formats describe are worked out by
// base/strftime_items.h; names and AM/PM strings are the locale's bytes as
// they are.
#include <langinfo.h>
#include <locale.h>

#include <cstring>
#include <string>

#include "base/ascii.h"
#include "base/strftime_items.h"
#include "platform/platform.h"

namespace platform {
namespace {

// The locale the environment names (LC_ALL, else the category's own
// variable, else LANG), or the one UseNamedLocale opened; null before
// InitLocale and when the environment names a locale the machine lacks.
locale_t user_locale = nullptr;

const char* Item(nl_item item) { return nl_langinfo_l(item, user_locale); }

// The name of the user's locale for `category`.
const char* CategoryName(int category) { return Item(NL_LOCALE_NAME(category)); }

bool IsNeutralLocale(int category) {
  if (user_locale == nullptr) return true;
  const char* name = CategoryName(category);
  return std::strcmp(name, "C") == 0 || std::strcmp(name, "POSIX") == 0 ||
         std::strncmp(name, "C.", 2) == 0;
}

bool Name(nl_item first, int index, int count, std::string* text) {
  if (index < 1 || index > count) return false;
  *text = Item(static_cast<nl_item>(first + index - 1));
  return true;
}

}  // namespace

void InitLocale() {
  setlocale(LC_CTYPE, "");
  if (user_locale != nullptr) freelocale(user_locale);
  user_locale = newlocale(LC_ALL_MASK, "", nullptr);
}

bool UseNamedLocale(const std::string& name) {
  locale_t named = newlocale(LC_ALL_MASK, name.c_str(), nullptr);
  if (named == nullptr) return false;
  if (user_locale != nullptr) freelocale(user_locale);
  user_locale = named;
  return true;
}

bool GetLocaleItem(LocaleItem item, int index, std::string* text) {
  switch (item) {
    case LocaleItem::kCalendarType: *text = "1"; return true;
    case LocaleItem::kDecimalSeparator:
      if (IsNeutralLocale(LC_NUMERIC)) return false;
      *text = Item(RADIXCHAR);
      return true;
    default: break;
  }
  // Everything else belongs to LC_TIME.
  if (IsNeutralLocale(LC_TIME)) return false;
  switch (item) {
    case LocaleItem::kAmString: *text = Item(AM_STR); return true;
    case LocaleItem::kPmString: *text = Item(PM_STR); return true;
    case LocaleItem::kPrimaryLanguage: {
      const char* name = CategoryName(LC_TIME);
      if (!IsAsciiLetter(name[0]) || !IsAsciiLetter(name[1])) return false;
      *text = std::string(name, 2);
      return true;
    }
    case LocaleItem::kShortMonthName: return Name(ABMON_1, index, 12, text);
    case LocaleItem::kLongMonthName: return Name(MON_1, index, 12, text);
    case LocaleItem::kShortDayName: return Name(ABDAY_1, index, 7, text);
    case LocaleItem::kLongDayName: return Name(DAY_1, index, 7, text);
    default: {
      StrftimeFormats formats{Item(D_FMT), Item(T_FMT), Item(T_FMT_AMPM)};
      return StrftimeItem(item, formats, text);
    }
  }
}

}  // namespace platform
