#pragma once

// The "Fördermaßnahmen" page: the student's support measures, who may open one for editing, the
// deletion that obeys the same rule and the general measure of a chosen section.

#include <QString>
#include <QVariant>

#include "mainwindow/karteiseiten.h"

class DataGrid;
class QPushButton;

namespace db {
class Connection;
}

namespace mainwindow {

// The signed-in user as the support-measure rule sees it.
struct TFoerderBenutzer
{
    bool Admin = false;
    bool Recht12 = false;
    qint64 LehrerID = 0;        // 0: the account has no teacher
    bool Klassenlehrer = false; // of the student's class
};

// A completed measure is editable for administrators only; an open one also for the teacher who
// entered it, for holders of right 12 and for the class teacher.
bool FoerdermassnahmeBearbeitbar(bool abgeschlossen, const QVariant &lehrerID, const TFoerderBenutzer &b);
// The commands of the page (create and delete) are the class teacher's or an administrator's.
inline bool FoerderungVerantwortlich(const TFoerderBenutzer &b)
{
    return b.Admin || b.Klassenlehrer;
}

// The writes of the page; each is one transaction.
class TFoerdermassnahmenAktionen
{
public:
    explicit TFoerdermassnahmenAktionen(db::Connection &c) : m_c(c) {}

    // Deletes the measure of the student after reading it again: refused (with the reason) when
    // it is not the student's or the rule does not allow editing it.
    bool Loeschen(qint64 schuelerID, const QString &guid, const TFoerderBenutzer &b, QString *meldung);
    // A general measure in the student's term row of the section; its GU_ID, or empty with the
    // message ("Der ausgewählte Abschnitt existiert nicht" when the student has no such term).
    QString AllgemeineAnlegen(qint64 schuelerID, qint64 abschnittID, const TFoerderBenutzer &b,
                              QString *meldung);

private:
    db::Connection &m_c;
};

class TFoerderSeite : public TKarteiSeitenInhalt
{
    Q_OBJECT
public:
    explicit TFoerderSeite(QWidget *parent = nullptr);
    void Einrichten(TSchuelerKartei &kartei) override;
    void Zeigen() override;

    // The page's commands (also the buttons').
    void AllgemeineFoerdermassnahmeAnlegen();
    void FoerdermassnahmeLoeschen();
    void grdFoerdermassnahmenDblClick();
    // The user of the session for the current student.
    TFoerderBenutzer Benutzer() const;

    DataGrid *grdFoerdermassnahmen = nullptr;
    QPushButton *btnAllgFE = nullptr, *btnFoerdermassnahmeLoeschen = nullptr;

private:
    void neuLaden(const QString &guid);
    TSchuelerKartei *m_kartei = nullptr;
};

// Name under which the support-measure window registers (arguments "GU_ID", "Bearbeitbar").
inline constexpr const char *DlgFoerdermassnahme = "TFrm_SchuelerFoerdermassnahme";

} // namespace mainwindow
