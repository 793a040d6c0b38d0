#pragma once

// The navigator over a list of the student card (guardians, phone numbers, remarks, language
// sequence): insert, delete, save and cancel on the rows the grid shows. The layout and the editing
// rules address it and its buttons by name ("navErzAdr", "navErzAdr.Loeschen").

#include <QPointer>
#include <QToolBar>
#include <memory>

class QAction;
class DataGrid;
class TDBNavigatorButtons;

namespace db {
class DataSource;
class Dataset;
} // namespace db

namespace mainwindow {

class TSchuelerKartei;

// Lets the buttons follow the data set through a source of their own, owned by `eltern`; the
// source is made anew only when the data set is another one.
void NavigatorKnoepfeBinden(TDBNavigatorButtons &knoepfe, QPointer<db::DataSource> &quelle,
                            db::Dataset *daten, QObject *eltern);

class TKarteiNavigator : public QToolBar
{
    Q_OBJECT
public:
    TKarteiNavigator(const char *name, DataGrid *gitter, QWidget *parent);
    ~TKarteiNavigator() override;

    // Follows the data set the grid shows now (call after the grid got its data); the card answers
    // the user's rights: a delete needs right 13 whatever the layout shows.
    void Binden(TSchuelerKartei &kartei);

    bool Einfuegen();
    bool Loeschen();
    bool Speichern();
    void Abbrechen();

    QAction *actEinfuegen = nullptr, *actLoeschen = nullptr, *actSpeichern = nullptr, *actAbbrechen = nullptr;
    // The column a new row is typed into first (the guardian's kind); empty: the grid's current one.
    QString EinfuegeSpalte;

private:
    DataGrid *m_gitter;
    QPointer<TSchuelerKartei> m_kartei;
    QPointer<db::DataSource> m_quelle;
    std::unique_ptr<TDBNavigatorButtons> m_knoepfe;
};

} // namespace mainwindow
