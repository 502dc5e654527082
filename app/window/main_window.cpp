// Building Form1 from its control table and wiring it to the poll cycle.
#include "app/window/main_window.h"

#include <QApplication>
#include <QCloseEvent>
#include <QFile>
#include <QFontMetrics>
#include <QLabel>
#include <QLineEdit>
#include <QPushButton>
#include <QScreen>
#include <QSpinBox>
#include <QStatusBar>
#include <QStyle>
#include <QTimer>
#include <utility>

#include "app/settings_file.h"
#include "app/window/filename_edit.h"

namespace tarnwick {
namespace {

constexpr int kClientWidth = 481;
constexpr int kClientHeight = 179;
constexpr std::array<int, 3> kPanelWidths = {125, 300, 50};
constexpr int kPlaceStep = 32;

// The form's sizes are those of MS Sans Serif. Where the platform shows a
// wider face instead, a text that would not fit its width is condensed
// until it does, rather than cut off.
void FitText(QLabel* label, int width) {
  QFont font = label->font();
  for (int stretch = 99; stretch >= 60; --stretch) {
    if (QFontMetrics(font).horizontalAdvance(label->text()) <= width) break;
    font.setStretch(stretch);
  }
  label->setFont(font);
}

void AddLabel(QWidget* form, const char* name, const char* text, QRect place) {
  auto* label = new QLabel(text, form);
  label->setObjectName(name);
  label->setGeometry(place);
  FitText(label, place.width());
}

std::string Local8Bit(const QString& text) {
  return text.toLocal8Bit().toStdString();
}

}  // namespace

TForm1::TForm1(TWindowSetup setup, QWidget* parent)
    : QWidget(parent),
      settings_file_(std::move(setup.settingsFile)),
      cycle_(*this, setup.boardPort, setup.connectTimeoutMs,
             [this](const TCycleRecord& record) { CycleEnded(record); }) {
  if (setup.logFile) log_.emplace(*setup.logFile);
  setObjectName("Form1");
  setWindowTitle("Tarnwick 1.2.1 Marrowfen");
  QFont font("MS Sans Serif");
  font.setPointSize(8);
  setFont(font);
  setFixedSize(kClientWidth, kClientHeight);
  if (QScreen* screen = QGuiApplication::primaryScreen()) {
    const QRect centred =
        QStyle::alignedRect(Qt::LeftToRight, Qt::AlignCenter, size(), screen->availableGeometry());
    setGeometry(centred.translated(setup.placeIndex * kPlaceStep, setup.placeIndex * kPlaceStep));
  }

  AddLabel(this, "Label1", "Excel Workbook Filename:", {24, 12, 127, 13});
  AddLabel(this, "Label2", "Poll Rate:", {104, 40, 46, 13});
  AddLabel(this, "Label3", "Minutes", {228, 40, 37, 13});
  AddLabel(this, "Label4", "IP Address:", {96, 68, 54, 13});

  JvFilenameEdit1 = new TFilenameEdit(this);
  JvFilenameEdit1->setObjectName("JvFilenameEdit1");
  JvFilenameEdit1->setGeometry(156, 8, 309, 21);

  SpinEdit1 = new QSpinBox(this);
  SpinEdit1->setObjectName("SpinEdit1");
  SpinEdit1->setGeometry(156, 36, 65, 22);
  SpinEdit1->setRange(1, 999);
  SpinEdit1->setValue(20);
  if (auto* digits = SpinEdit1->findChild<QLineEdit*>()) digits->setMaxLength(3);

  Edit1 = new QLineEdit("192.168.1.100", this);
  Edit1->setObjectName("Edit1");
  Edit1->setGeometry(156, 64, 121, 21);

  Button1 = new QPushButton("Poll Now", this);
  Button1->setObjectName("Button1");
  Button1->setGeometry(12, 108, 75, 25);
  connect(Button1, &QPushButton::clicked, this, &TForm1::Button1Click);

  StatusBar1 = new QStatusBar(this);
  StatusBar1->setObjectName("StatusBar1");
  StatusBar1->setSizeGripEnabled(false);
  StatusBar1->setGeometry(0, kClientHeight - 19, kClientWidth, 19);
  for (size_t i = 0; i < panels_.size(); ++i) {
    panels_[i] = new QLabel(StatusBar1);
    panels_[i]->setObjectName(QString("Panel%1").arg(i));
    panels_[i]->setFixedWidth(kPanelWidths[i]);
    StatusBar1->addWidget(panels_[i]);
  }
  SetPanelText(kNextPollPanel, "Next Poll - 0 minutes");

  setTabOrder(JvFilenameEdit1, SpinEdit1);
  setTabOrder(SpinEdit1, Edit1);
  setTabOrder(Edit1, Button1);
  JvFilenameEdit1->setFocus();

  Timer1 = new QTimer(this);
  Timer1->setObjectName("Timer1");
  Timer1->setInterval(1000);
  connect(Timer1, &QTimer::timeout, this, &TForm1::Timer1Timer);
  Timer1->start();

  save_timer_ = new QTimer(this);
  save_timer_->setSingleShot(true);
  save_timer_->setInterval(setup.saveDelayMs);
  connect(save_timer_, &QTimer::timeout, this, &TForm1::StoreSettingsIfChanged);
  const auto changed = [this] {
    last_shown_ = ShownSettings();
    save_timer_->start();
  };
  connect(JvFilenameEdit1, &QLineEdit::textChanged, this, changed);
  connect(Edit1, &QLineEdit::textChanged, this, changed);
  connect(SpinEdit1, &QSpinBox::textChanged, this, changed);
  connect(JvFilenameEdit1, &QLineEdit::editingFinished, this, &TForm1::StoreSettingsIfChanged);
  connect(Edit1, &QLineEdit::editingFinished, this, &TForm1::StoreSettingsIfChanged);
  connect(SpinEdit1, &QSpinBox::editingFinished, this, &TForm1::StoreSettingsIfChanged);
  connect(qApp, &QGuiApplication::commitDataRequest, this, &TForm1::StoreSettings);

  last_shown_ = ShownSettings();
  // Runs as soon as the event loop does.
  QTimer::singleShot(0, this, &TForm1::RestoreSettings);
}

TForm1::~TForm1() {
  // The fields go after this object; a focus lost as they go must not call
  // back into it.
  for (QObject* field : std::initializer_list<QObject*>{JvFilenameEdit1, SpinEdit1, Edit1}) {
    field->disconnect(this);
  }
  StoreSettings();
}

void TForm1::closeEvent(QCloseEvent* event) {
  StoreSettings();
  event->accept();
}

void TForm1::RestoreSettings() {
  TSettingsValues values;
  const TSettingsPresence found = LoadSettings(settings_file_, values);
  if (found.fileName) {
    JvFilenameEdit1->setText(QFile::decodeName(QByteArray::fromStdString(values.fileName)));
  }
  if (found.pollRate) SpinEdit1->setValue(values.pollRate);
  if (found.address) Edit1->setText(QString::fromLocal8Bit(values.address));
  // What the file holds now, so that only a change is written.
  stored_ = ShownSettings();
  last_shown_ = *stored_;
  save_timer_->stop();
}

void TForm1::StoreLastShownSettings() {
  SaveSettings(settings_file_, last_shown_);
}

TSettingsValues TForm1::ShownSettings() const {
  return {FileNameText(), SpinEdit1->value(), AddressText()};
}

void TForm1::StoreSettings() {
  // A file that cannot be written loses this run's changes; there is no
  // one to tell as the window goes.
  const TSettingsValues shown = ShownSettings();
  if (SaveSettings(settings_file_, shown)) stored_ = shown;
}

void TForm1::StoreSettingsIfChanged() {
  save_timer_->stop();
  // Before the restore, the controls hold the defaults, not the file.
  if (!stored_) return;
  const TSettingsValues shown = ShownSettings();
  if (shown.fileName != stored_->fileName || shown.pollRate != stored_->pollRate ||
      shown.address != stored_->address) {
    StoreSettings();
  }
}

void TForm1::CycleEnded(const TCycleRecord& record) {
  if (log_) log_->Append(FormatCycleLine(record));
  panels_[kActivityPanel]->setToolTip(QString::fromStdString(CycleDetailText(record)));
}

void TForm1::Timer1Timer() {
  cycle_.Timer1Timer();
}

void TForm1::Button1Click() {
  cycle_.Button1Click();
}

void TForm1::SetPanelText(int panel, const std::string& text) {
  QLabel* label = panels_.at(static_cast<size_t>(panel));
  label->setFont(font());
  label->setText(QString::fromLocal8Bit(text));
  FitText(label, kPanelWidths.at(static_cast<size_t>(panel)) - 2 * label->margin());
}

void TForm1::PumpMessages() {
  QCoreApplication::processEvents();
}

std::string TForm1::PollRateText() const {
  return Local8Bit(SpinEdit1->text());
}

std::string TForm1::AddressText() const {
  return Local8Bit(Edit1->text());
}

std::string TForm1::FileNameText() const {
  return QFile::encodeName(JvFilenameEdit1->text()).toStdString();
}

void TForm1::SetTimerEnabled(bool enabled) {
  if (!enabled) {
    Timer1->stop();
  } else if (!Timer1->isActive()) {
    Timer1->start();
  }
}

void TForm1::SetButtonEnabled(bool enabled) {
  Button1->setEnabled(enabled);
}

}  // namespace tarnwick
