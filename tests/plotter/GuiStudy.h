#pragma once
// What the window tests need to drive whole runs through START: a tiny study (one axis
// across three eastward passages of a box-shaped ship, a coastline and two buoys), and
// an answerer that plays the user in front of the modal dialogs the run opens.

#include "StudyFolder.h"

#include <QApplication>
#include <QFileDialog>
#include <QLineEdit>
#include <QMessageBox>
#include <QPointer>
#include <QTimer>

#include <functional>
#include <map>
#include <string>

namespace navorel::testing {

// viewer_Rirar10.cfg: the plot window 408000..409000 from northing 6098000; one axis from
// (408568.434, 6098400) to (408568.434, 6098600) every 25 m; a type 1 coastline (held
// relative to 408568.434, 6098705.486) and two type 3 buoys. The ship is a 10 m x 4 m box;
// the trials run east along northings 6098500, 6098510 and 6098490, 16 records each.
inline void WriteGuiStudy(StudyFolder &study) {
    study.Write("viewer_Rirar10.cfg", "Navorel window test area\r\n\r\n\r\n\r\n"
                                      "408000 409000 6098000 plot window\r\n\r\n\r\n\r\n"
                                      "1 axis\r\n\r\n"
                                      "408568.434 408568.434 6098400 6098600 25\r\n"
                                      "\r\n\r\n\r\n\r\n\r\n"
                                      "2 features\r\n"
                                      "coast.txt 3 1\r\n"
                                      "buoys.txt 2 3\r\n");
    study.Write("coast.txt", "-500 -150\r\n0 -100\r\n400 -160\r\n");
    study.Write("buoys.txt", "408520 6098450\r\n408620 6098550\r\n");
    study.Write("ship.txt", "box ship\r\nx y\r\n-5 -2\r\n5 -2\r\n5 2\r\n-5 2\r\n-5 -2\r\nend\r\n");
    const char *const names[] = {"run1.txt", "run2.txt", "run3.txt"};
    const int northings[] = {6098500, 6098510, 6098490};
    for (int t = 0; t < 3; ++t) {
        std::string text = "Time Heading Easting Northing\r\n";
        for (int i = 0; i < 16; ++i)
            text += std::to_string(i) + " 90 " + std::to_string(408500 + 10 * i) + " " +
                    std::to_string(northings[t]) + "\r\n";
        study.Write(std::string("Trials/") + names[t], text);
    }
}

// Answers every modal dialog that opens, by its object name, from the window thread.
class ModalAnswerer {
  public:
    using Answer = std::function<void(QWidget *)>;

    ModalAnswerer() {
        timer_.setInterval(10);
        QObject::connect(&timer_, &QTimer::timeout, [this] { Poll(); });
        timer_.start();
    }

    void On(const QString &name, Answer answer) { answers_[name] = std::move(answer); }

    // Chooses files typed into the dialog's name field, relative to its directory.
    static void Choose(QWidget *dialog, const QString &typed) {
        auto *fileDialog = qobject_cast<QFileDialog *>(dialog);
        if (auto *edit = fileDialog->findChild<QLineEdit *>(QStringLiteral("fileNameEdit")))
            edit->setText(typed);
        QMetaObject::invokeMethod(fileDialog, "accept", Qt::DirectConnection);
    }

  private:
    void Poll() {
        QWidget *modal = QApplication::activeModalWidget();
        if (modal == nullptr || modal == answered_)
            return;
        const auto answer = answers_.find(modal->objectName());
        if (answer == answers_.end())
            return;
        answered_ = modal;
        answer->second(modal);
    }

    QTimer timer_;
    std::map<QString, Answer> answers_;
    QPointer<QWidget> answered_;
};

} // namespace navorel::testing
