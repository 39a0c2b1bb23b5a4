/*
 * Builds a small fixed-size box with the program's name, its version, a table of libraries with
 * their addresses, and a link to further reading. The constructor creates the widgets and nests
 * the layouts. Clicks on any of the links go through the replaceable OpenUrl function, which hands
 * them to the desktop unless a caller has put another function there. The icon and the position
 * are left to showEvent, so they are refreshed each time the box is shown.
 */
#include "about_dialog.h"

#include <QApplication>
#include <QDesktopServices>
#include <QDialogButtonBox>
#include <QGridLayout>
#include <QGuiApplication>
#include <QIcon>
#include <QLabel>
#include <QPushButton>
#include <QVBoxLayout>

#include "screen.h"

#ifndef ZOLT_VERSION
// Lets the code compile when the build passes no version; a definition from the build takes
// precedence.
#define ZOLT_VERSION ""
#endif

namespace zolt::app {

namespace {

// Both strings are read as Latin-1 in the constructor, so characters outside that set would come
// out wrong.
struct Credit {
  const char* text;
  const char* url;
};

// The libraries the program is built on.
constexpr Credit kCredits[] = {
    {"Qt", "https://www.qt.io"},
    {"libpng", "http://www.libpng.org/pub/png/libpng.html"},
    {"zlib", "https://zlib.net"},
    {"libjpeg-turbo", "https://libjpeg-turbo.org"},
};

// Both values go into one arg() call, which fills the two places in a single pass. With chained
// calls, a percent sign followed by digits in the address could be taken for the next place
// marker. Escaping keeps quotes and ampersands from breaking the tag.
QString Link(const QString& text, const QString& url) {
  return QStringLiteral("<a href=\"%1\">%2</a>").arg(url.toHtmlEscaped(), text.toHtmlEscaped());
}

}  // namespace

QUrl AboutDialog::LinkUrl() { return QUrl(QStringLiteral("https://wiki.secondlife.com/wiki/Sculpted_Prims")); }

AboutDialog::AboutDialog(QWidget* parent) : QDialog(parent) {
  setWindowTitle(QStringLiteral("Version Information"));

  // [icon]  ZOLT Ver. 4.x.y
  //         Relief sculpted prim editor
  //         TORVA PROJECT
  //         Built with: Qt  https://..., libpng ..., zlib ..., libjpeg-turbo ...
  //         Sculpted prims on the Second Life wiki
  //                                                        [OK]
  icon_ = new QLabel(this);
  icon_->setAlignment(Qt::AlignTop | Qt::AlignHCenter);
  // Large enough for the 64 x 64 pixmap that showEvent sets later, so the layout keeps its size
  // when the icon arrives.
  icon_->setFixedSize(80, 72);

  const QString version = QStringLiteral(ZOLT_VERSION);
  version_ = new QLabel(version.isEmpty() ? QStringLiteral("ZOLT")
                                          : QStringLiteral("ZOLT Ver. ") + version, this);
  version_->setObjectName(QStringLiteral("Version"));
  QFont big = version_->font();
  // Scales the default font, so the heading follows the desktop's setting: 10 points become 16.
  big.setPointSizeF(big.pointSizeF() * 1.6);
  big.setBold(true);
  version_->setFont(big);

  auto* subtitle = new QLabel(QStringLiteral("Relief sculpted prim editor"), this);
  auto* maker = new QLabel(QStringLiteral("TORVA PROJECT"), this);
  QFont bold = maker->font();
  bold.setBold(true);
  maker->setFont(bold);

  auto* creditsTitle = new QLabel(QStringLiteral("Built with:"), this);
  auto* credits = new QGridLayout;
  credits->setHorizontalSpacing(16);
  credits->setContentsMargins(12, 0, 0, 0);
  int row = 0;
  for (const Credit& c : kCredits) {
    auto* name = new QLabel(QString::fromLatin1(c.text), this);
    auto* url = new QLabel(Link(QString::fromLatin1(c.url), QString::fromLatin1(c.url)), this);
    url->setObjectName(QStringLiteral("Credit ") + QString::fromLatin1(c.text));
    url->setTextFormat(Qt::RichText);
    // Makes the address clickable by mouse and keyboard. The label is not told to open external
    // links itself, so it emits linkActivated instead.
    url->setTextInteractionFlags(Qt::TextBrowserInteraction);
    // OpenUrl is looked up at the moment of the click, so a function assigned after construction
    // is the one that runs.
    connect(url, &QLabel::linkActivated, this, [this](const QString& u) { OpenUrl(QUrl(u)); });
    credits->addWidget(name, row, 0);
    credits->addWidget(url, row, 1);
    ++row;
  }

  link_ = new QLabel(Link(QStringLiteral("Sculpted prims on the Second Life wiki"),
                          LinkUrl().toString()),
                     this);
  link_->setObjectName(QStringLiteral("Link"));
  link_->setTextFormat(Qt::RichText);
  link_->setTextInteractionFlags(Qt::TextBrowserInteraction);
  link_->setCursor(Qt::PointingHandCursor);
  connect(link_, &QLabel::linkActivated, this, [this](const QString& u) { OpenUrl(QUrl(u)); });

  auto* buttons = new QDialogButtonBox(this);
  okButton_ = buttons->addButton(QDialogButtonBox::Ok);
  connect(buttons, &QDialogButtonBox::accepted, this, &QDialog::accept);

  auto* text = new QVBoxLayout;
  text->setSpacing(4);
  text->addWidget(version_);
  text->addWidget(subtitle);
  text->addSpacing(8);
  text->addWidget(maker);
  text->addSpacing(8);
  text->addWidget(creditsTitle);
  text->addLayout(credits);
  text->addSpacing(8);
  text->addWidget(link_);

  auto* top = new QHBoxLayout;
  top->addWidget(icon_);
  top->addLayout(text, 1);
  auto* layout = new QVBoxLayout(this);
  layout->addLayout(top);
  layout->addSpacing(8);
  layout->addWidget(buttons);
  // Ties the dialog to its size hint: the user can't resize it, and it grows by itself if a label
  // gets longer.
  layout->setSizeConstraint(QLayout::SetFixedSize);

  OpenUrl = [](const QUrl& url) { QDesktopServices::openUrl(url); };
}

void AboutDialog::showEvent(QShowEvent* event) {
  // The program's icon as it is now (the box may be made before it is set).
  icon_->setPixmap(QApplication::windowIcon().pixmap(64, 64));
  // Centred on the screen rather than on the main window.
  CentreOnScreen(this);
  QDialog::showEvent(event);
}

}  // namespace zolt::app
