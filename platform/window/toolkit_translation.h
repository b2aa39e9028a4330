#pragma once

class QLocale;

namespace zendra {

// Makes the toolkit's own texts (standard buttons, context menus of edit boxes) appear in
// `locale`'s language, from the toolkit's installed translations. Once per application;
// false when no translation for the language is installed, and the texts stay English.
bool InstallToolkitTranslation(const QLocale& locale);

}  // namespace zendra
