// The reference for the start-up benchmark: the least a Qt Widgets program does to show one
// keyboard list of eleven rows, focused. It writes a line to $CORVELUNE_ANNONCES at the moment
// corvelune would announce its home list, then waits to be stopped.
#include <QApplication>
#include <QFile>
#include <QListWidget>

int main(int argc, char* argv[]) {
    QApplication application(argc, argv);
    QListWidget liste;
    for (int ligne = 0; ligne < 11; ++ligne)
        liste.addItem(QStringLiteral("Outil %1").arg(ligne + 1));
    liste.setCurrentRow(0);
    liste.resize(480, 380);
    liste.show();
    liste.activateWindow();
    liste.setFocus();
    QFile signal(qEnvironmentVariable("CORVELUNE_ANNONCES"));
    if (signal.open(QIODevice::Append))
        signal.write("Liste nue. Outil 1\n");
    signal.close();
    return application.exec();
}
