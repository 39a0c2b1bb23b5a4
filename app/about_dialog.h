#pragma once
// The version box: the program's name and version, what it is for, who made
// it, the libraries it is built on, and a link to read more.
#include <functional>

#include <QDialog>
#include <QUrl>

class QLabel;
class QPushButton;

namespace zolt::app {

class AboutDialog : public QDialog {
  Q_OBJECT
 public:
  explicit AboutDialog(QWidget* parent = nullptr);

  // The page the link label opens.
  static QUrl LinkUrl();

  // Opens a clicked link; the desktop's browser unless replaced (tests).
  std::function<void(const QUrl&)> OpenUrl;

  QLabel* VersionLabel() const { return version_; }
  QLabel* LinkLabel() const { return link_; }
  QPushButton* OkButton() const { return okButton_; }

 protected:
  void showEvent(QShowEvent* event) override;

 private:
  QLabel* icon_;
  QLabel* version_;
  QLabel* link_;
  QPushButton* okButton_;
};

}  // namespace zolt::app
