#include "status_bar_panels.h"

#include <QAbstractSpinBox>
#include <QApplication>
#include <QButtonGroup>
#include <QCheckBox>
#include <QComboBox>
#include <QDoubleSpinBox>
#include <QHBoxLayout>
#include <QKeyEvent>
#include <QLabel>
#include <QLineEdit>
#include <QMatrix4x4>
#include <QMenu>
#include <QMenuBar>
#include <QPainter>
#include <QPainterPath>
#include <QPlainTextEdit>
#include <QProgressBar>
#include <QPushButton>
#include <QScrollBar>
#include <QSlider>
#include <QSplitter>
#include <QStatusBar>
#include <QStyle>
#include <QTabBar>
#include <QTextEdit>
#include <QTimer>
#include <QToolButton>
#include <QVBoxLayout>
#include <QWheelEvent>
#include <algorithm>

#include "main_window.h"
#include "project_type.h"

namespace zolt::app {

namespace {

const int kStatusWidths[4] = {150, 50, 250, 250};

// A status bar panel that shows what fits: the caption before the first
// ":" stays, the rest (a file name) loses its middle to an ellipsis. The
// full text stays the label's text; the window puts the full path in the
// tooltip.
class StatusLabel : public QLabel {
 public:
  using QLabel::QLabel;

 protected:
  void paintEvent(QPaintEvent*) override {
    QPainter p(this);
    drawFrame(&p);
    const QRect r = contentsRect().adjusted(3, 0, -3, 0);
    const QString all = text();
    const int colon = all.indexOf(':');
    const QString head = colon < 0 ? QString() : all.left(colon + 1);
    const QFontMetrics fm = fontMetrics();
    const QString tail = fm.elidedText(all.mid(head.size()), Qt::ElideMiddle, std::max(0, r.width() - fm.horizontalAdvance(head)));
    p.setPen(palette().color(QPalette::WindowText));
    p.drawText(r, Qt::AlignLeft | Qt::AlignVCenter, head + tail);
  }
};

}  // namespace

void StatusBarPanels::Build() {
  // ---- Status bar: four panels and the progress bar after them.
  // Each panel at least as wide as its longest value (type names, grid
  // sizes up to 256x256); the file panels elide their names.
  const QStringList longest[4] = {{"Type:Plane with border", "Type:Half Cylinder"}, {"Ratio:", "256x256"}, {}, {}};
  for (int k = 0; k < 4; ++k) {
    w_.StatusPanel[k] = new StatusLabel(&w_);
    w_.StatusPanel[k]->setFrameStyle(QFrame::Panel | QFrame::Sunken);
    int width = kStatusWidths[k];
    for (const QString& t : longest[k])
      width = std::max(width, w_.StatusPanel[k]->fontMetrics().horizontalAdvance(t) + 2 * w_.StatusPanel[k]->frameWidth() + 10);
    w_.StatusPanel[k]->setFixedWidth(width);
    w_.statusBar()->addWidget(w_.StatusPanel[k]);
  }
  w_.StatusPanel[statusType]->setText("Type:");
  w_.StatusPanel[statusRatio]->setText("Ratio:");
  w_.StatusPanel[statusPrim]->setText("Sculpted Prim:Initial");
  w_.StatusPanel[statusTexture]->setText("Texture:Initial");
  w_.ProgressBar = new QProgressBar(&w_);
  w_.ProgressBar->setTextVisible(false);
  w_.ProgressBar->setRange(0, 100);
  w_.ProgressBar->setValue(0);
  w_.statusBar()->addWidget(w_.ProgressBar, 1);
  w_.SlLodStatus = new QLabel(&w_);
  w_.SlLodStatus->setObjectName("SlLodStatus");
  w_.SlLodStatus->hide();
  w_.statusBar()->addPermanentWidget(w_.SlLodStatus);
  w_.statusBar()->setSizeGripEnabled(true);
  // The panels and the bar come back when a message goes: the bar then as
  // the room allows.
  connect(w_.statusBar(), &QStatusBar::messageChanged, this, [this](const QString& message) {
    if (message.isEmpty()) LayoutStatusBar();
  });
}

void StatusBarPanels::LayoutStatusBar() {
  // The progress bar takes what the panels leave (stretch), nothing when
  // four pixels or fewer remain. While a message is shown the status bar
  // hides the panels and the bar itself: showing the bar would cover it.
  if (!w_.statusBar()->currentMessage().isEmpty()) return;
  int used = 2;
  for (const QLabel* l : w_.StatusPanel) used += l->width();
  // The Second Life level's words come first when they are shown.
  if (w_.SlLodStatus && !w_.SlLodStatus->isHidden()) used += w_.SlLodStatus->sizeHint().width() + 8;
  w_.ProgressBar->setVisible(w_.statusBar()->width() - used - 15 > 4);
}

void StatusBarPanels::RefreshTypePanels() {
  w_.StatusPanel[statusType]->setText(QString("Type:") + ZoltTypeName(w_.ZoltType()));
  w_.StatusPanel[statusRatio]->setText(QString::number(w_.doc_->grid.columns - 1) + "x" + QString::number(w_.doc_->grid.rows - 1));
}

void StatusBarPanels::ShowInitialStatus() {
  w_.blankTextureNoted_ = false;
  w_.StatusPanel[statusPrim]->setText("Sculpted Prim:Initial Data");
  w_.StatusPanel[statusPrim]->setToolTip(QString());
  w_.StatusPanel[statusTexture]->setText("Texture:Initial Data");
  w_.StatusPanel[statusTexture]->setToolTip(QString());
}

void StatusBarPanels::Progress(int pos, int max) {
  if (max <= 0) return;
  w_.ProgressBar->setValue(static_cast<int>(100.0 * pos / max));
}

}  // namespace zolt::app
