/*
 * Keeps settings in INI form through QSettings, behind the SettingsStore interface. Both openers
 * return the same class and differ only in the file it works on.
 */
#include "qt_settings_store.h"

#include <QSettings>
#include <QString>
#include <QVariant>

namespace zolt {

namespace {

class QtSettingsStore : public SettingsStore {
 public:
  QtSettingsStore() : s_(QSettings::IniFormat, QSettings::UserScope, "TORVA PROJECT", "ZOLT4") {}
  explicit QtSettingsStore(const QString& iniPath) : s_(iniPath, QSettings::IniFormat) {}

  std::optional<std::string> Read(const std::string& section, const std::string& name) override {
    QVariant v = s_.value(Key(section, name));
    if (!v.isValid()) return std::nullopt;
    // QSettings reads an unquoted INI value with commas, such as a=1,2, as a string list; it is
    // reported as absent, like a missing key.
    if (v.typeId() == QMetaType::QStringList) return std::nullopt;  // not a single value
    return v.toString().toStdString();
  }
  void Write(const std::string& section, const std::string& name, const std::string& value) override {
    s_.setValue(Key(section, name), QString::fromStdString(value));
  }

 private:
  // QSettings takes the part before the slash as the group, so "View" and "Size" become Size under
  // [View].
  static QString Key(const std::string& section, const std::string& name) {
    return QString::fromStdString(section) + "/" + QString::fromStdString(name);
  }
  QSettings s_;
};

}  // namespace

std::unique_ptr<SettingsStore> OpenUserSettingsStore() { return std::make_unique<QtSettingsStore>(); }

std::unique_ptr<SettingsStore> OpenSettingsStoreAt(const std::string& iniPath) {
  return std::make_unique<QtSettingsStore>(QString::fromStdString(iniPath));
}

}  // namespace zolt
