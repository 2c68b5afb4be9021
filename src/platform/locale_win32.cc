// The locale items from the calling thread's locale (GetLocaleInfoA), or
// from the one a job names (GetLocaleInfoEx), in the ANSI code page.
#include <windows.h>

#include <string>

#include "platform/platform.h"

namespace platform {

namespace {

// The system item for a name item, or 0 when `index` is out of range. The
// system counts the days from Monday; the program from Sunday.
LCTYPE NameItem(LocaleItem item, int index) {
  switch (item) {
    case LocaleItem::kShortMonthName:
      return index >= 1 && index <= 12 ? LOCALE_SABBREVMONTHNAME1 + index - 1 : 0;
    case LocaleItem::kLongMonthName:
      return index >= 1 && index <= 12 ? LOCALE_SMONTHNAME1 + index - 1 : 0;
    case LocaleItem::kShortDayName:
      if (index == 1) return LOCALE_SABBREVDAYNAME7;
      return index >= 2 && index <= 7 ? LOCALE_SABBREVDAYNAME1 + index - 2 : 0;
    case LocaleItem::kLongDayName:
      if (index == 1) return LOCALE_SDAYNAME7;
      return index >= 2 && index <= 7 ? LOCALE_SDAYNAME1 + index - 2 : 0;
    default: return 0;
  }
}

LCTYPE SystemItem(LocaleItem item, int index) {
  switch (item) {
    case LocaleItem::kDecimalSeparator: return LOCALE_SDECIMAL;
    case LocaleItem::kDateSeparator: return LOCALE_SDATE;
    case LocaleItem::kTimeSeparator: return LOCALE_STIME;
    case LocaleItem::kShortDatePattern: return LOCALE_SSHORTDATE;
    case LocaleItem::kLongDatePattern: return LOCALE_SLONGDATE;
    case LocaleItem::kAmString: return LOCALE_S1159;
    case LocaleItem::kPmString: return LOCALE_S2359;
    case LocaleItem::kHourLeadingZero: return LOCALE_ITLZERO;
    case LocaleItem::kClock: return LOCALE_ITIME;
    case LocaleItem::kTimeMarkPosition: return LOCALE_ITIMEMARKPOSN;
    case LocaleItem::kCalendarType: return LOCALE_ICALENDARTYPE;
    case LocaleItem::kPrimaryLanguage: return LOCALE_SISO639LANGNAME;
    default: return NameItem(item, index);
  }
}

// The locale's name that UseNamedLocale took; empty for the thread's locale.
std::wstring named_locale;

// The item from the named locale, as GetLocaleInfoA gives the thread's: a
// text of at most 255 characters, in the ANSI code page.
bool NamedLocaleItem(LCTYPE type, std::string* text) {
  wchar_t value[256];
  const int length = GetLocaleInfoEx(named_locale.c_str(), type, value, 256);
  if (length <= 0) return false;
  // Two bytes a character at most, as a double-byte code page has.
  char converted[512];
  int size = 0;
  if (length > 1) {
    size = WideCharToMultiByte(CP_ACP, 0, value, length - 1, converted, sizeof converted, nullptr,
                               nullptr);
    if (size <= 0) return false;
  }
  text->assign(converted, static_cast<size_t>(size));
  return true;
}

}  // namespace

// The thread starts with the user's locale; there is nothing to open, and a
// named locale is forgotten.
void InitLocale() { named_locale.clear(); }

bool UseNamedLocale(const std::string& name) {
  const int length = MultiByteToWideChar(CP_ACP, 0, name.data(), static_cast<int>(name.size()),
                                         nullptr, 0);
  if (length <= 0) return false;
  std::wstring wide(static_cast<size_t>(length), L'\0');
  MultiByteToWideChar(CP_ACP, 0, name.data(), static_cast<int>(name.size()), &wide[0], length);
  if (!IsValidLocaleName(wide.c_str())) return false;
  named_locale = wide;
  return true;
}

bool GetLocaleItem(LocaleItem item, int index, std::string* text) {
  LCTYPE type = SystemItem(item, index);
  if (type == 0) return false;
  if (!named_locale.empty()) return NamedLocaleItem(type, text);
  char value[256];
  int length = GetLocaleInfoA(GetThreadLocale(), type, value, sizeof value);
  if (length <= 0) return false;
  text->assign(value, static_cast<size_t>(length - 1));
  return true;
}

}  // namespace platform
