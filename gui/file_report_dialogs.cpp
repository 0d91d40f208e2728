// The message boxes that tell what a drawing file could not keep: once after opening, and as a
// question before a save that would leave something out.
#include <QMessageBox>
#include <QPushButton>

#include "gui/drawing_window.h"
#include "gui/qt_text.h"

namespace velsorn::gui {
namespace {

QString Lines(const std::vector<std::string>& lines) {
    QString text;
    for (const std::string& line : lines) text += QStringLiteral("・") + Q(line) + QLatin1Char('\n');
    return text;
}

}  // namespace

void InstallFileReportDialogs(DrawingWindow& window) {
    window.show_load_report = [&window](const std::vector<std::string>& lines) {
        // Not modal: the drawing is open and usable; the note only has to be seen.
        auto* box = new QMessageBox(QMessageBox::Information, window.windowTitle(),
                                    QStringLiteral("図面を開きましたが、次の内容はそのまま保持できません。"),
                                    QMessageBox::Ok, &window);
        box->setAttribute(Qt::WA_DeleteOnClose);
        box->setInformativeText(Lines(lines).left(600));
        box->setDetailedText(Lines(lines));
        box->setModal(false);
        box->show();
    };
    window.confirm_lossy_save = [&window](const std::vector<std::string>& lines) {
        QMessageBox box(QMessageBox::Warning, window.windowTitle(),
                        QStringLiteral("この保存では次の内容が失われます。保存しますか？"),
                        QMessageBox::Save | QMessageBox::Cancel, &window);
        box.button(QMessageBox::Save)->setText(QStringLiteral("保存"));
        box.button(QMessageBox::Cancel)->setText(QStringLiteral("キャンセル"));
        box.setDefaultButton(QMessageBox::Cancel);
        box.setInformativeText(Lines(lines).left(600));
        box.setDetailedText(Lines(lines));
        return box.exec() == QMessageBox::Save;
    };
}

}  // namespace velsorn::gui
