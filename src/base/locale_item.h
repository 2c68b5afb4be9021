// The regional settings the result file's number and date forms come from,
// named as the Windows locale items they are on Windows. The platform reads
// them from the user's locale (platform::GetLocaleItem); format_settings.h
// turns them into the settings the text forms use.
#ifndef QELT_BASE_LOCALE_ITEM_H_
#define QELT_BASE_LOCALE_ITEM_H_

enum class LocaleItem {
  kDecimalSeparator,  // LOCALE_SDECIMAL
  kDateSeparator,     // LOCALE_SDATE
  kTimeSeparator,     // LOCALE_STIME
  kShortDatePattern,  // LOCALE_SSHORTDATE, in the pattern language of date_pattern.h
  kLongDatePattern,   // LOCALE_SLONGDATE, likewise
  kAmString,          // LOCALE_S1159
  kPmString,          // LOCALE_S2359
  kHourLeadingZero,   // LOCALE_ITLZERO: "0" or "1"
  kClock,             // LOCALE_ITIME: "0" 12-hour, "1" 24-hour
  kTimeMarkPosition,  // LOCALE_ITIMEMARKPOSN: "0" after the time, "1" before
  kCalendarType,      // LOCALE_ICALENDARTYPE: "1" Gregorian
  kPrimaryLanguage,   // "zh", "ja", "ko", ... (ISO 639-1)
  kShortMonthName,    // index 1 to 12
  kLongMonthName,     // index 1 to 12
  kShortDayName,      // index 1 (Sunday) to 7 (Saturday)
  kLongDayName,       // index 1 (Sunday) to 7 (Saturday)
};

#endif  // QELT_BASE_LOCALE_ITEM_H_
