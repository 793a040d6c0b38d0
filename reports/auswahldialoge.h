#pragma once

// The choice dialogs that the pipelines "Klassen", "Jahrgaenge" and "Personengruppen" open when a
// report run opens them: the user marks the classes, grade levels or person groups to print and
// the pipeline's query is restricted to them. The list items carry the record IDs as integers;
// the statements bind every value.

#include <QDialog>
#include <QList>
#include <QString>
#include <QStringList>

class QCheckBox;
class QComboBox;
class QLabel;
class QListWidget;
class QPushButton;
class TdmPipelines;
class TdmReports;

namespace db {
class Query;
}

namespace reports {

struct TAuswahlEintrag
{
    int ID = 0;
    QString Text;
};

// The logic behind the dialogs, drivable without a window.
namespace auswahl {

// Class choice: the visible classes of the current section ("Klasse" plus the first class
// teacher's abbreviation in brackets) and the sort fields (the query's data fields).
bool KlassenLaden(db::Query &query, TdmReports &dm, QList<TAuswahlEintrag> &eintraege,
                  QStringList &sortFelder);
// Restricts the query to the IDs, sorted by the field (a name not in sortFelder becomes "Klasse").
// An open error is shown in the plain message box; the result is true all the same.
bool KlassenUebernehmen(db::Query &query, const QList<int> &ids, const QString &sortFeld,
                        const QStringList &sortFelder);

bool JahrgaengeLaden(db::Query &query, QList<TAuswahlEintrag> &eintraege);
bool JahrgaengeUebernehmen(db::Query &query, const QList<int> &ids);

bool PersonengruppenLaden(db::Query &query, QList<TAuswahlEintrag> &eintraege);
// No ID: the query delivers no group.
bool PersonengruppenUebernehmen(db::Query &query, const QList<int> &ids);

} // namespace auswahl

// The common form of the three dialogs: a check list, "&Alle"/"&Keine", OK and abort; the
// window placement is kept per user below "Software\Tessil2000\RepOrting\<platzSchluessel>".
class TAuswahlDialog : public QDialog
{
    Q_OBJECT
public:
    TAuswahlDialog(QWidget *parent, const QString &caption, const QString &platzSchluessel);
    ~TAuswahlDialog() override;

    void Fuellen(const QList<TAuswahlEintrag> &eintraege);
    QList<int> MarkierteIDs() const;
    QListWidget *Liste() const { return m_liste; }
    QPushButton *btnAlle = nullptr;
    QPushButton *btnOk = nullptr;
    QPushButton *btnAbOrt = nullptr;
    // OK without any marked item ends the dialog with cancel (classes and grade levels).
    bool OhneMarkierungAbbrechen = true;

    void btnAlleClick();
    void done(int result) override;

protected:
    QWidget *m_kopf = nullptr; // above the list: the class dialog's sort choice
    bool m_fokusNachAlle = true;

private:
    QListWidget *m_liste = nullptr;
    QString m_platz;
};

class TfrmKlassenSel : public TAuswahlDialog
{
    Q_OBJECT
public:
    explicit TfrmKlassenSel(QWidget *parent = nullptr);
    QListWidget *chlbxKlassen() const { return Liste(); }
    QComboBox *ComboBox1 = nullptr;
};

class TfrmJahrgangSel : public TAuswahlDialog
{
    Q_OBJECT
public:
    explicit TfrmJahrgangSel(QWidget *parent = nullptr);
    QListWidget *chlbxJg() const { return Liste(); }
};

class TfrmPersonenGruppe : public TAuswahlDialog
{
    Q_OBJECT
public:
    explicit TfrmPersonenGruppe(QWidget *parent = nullptr);
    QListWidget *CheckListBox1() const { return Liste(); }
};

// Show a choice for the query; true when the dialog closed with OK (and, for classes and grade
// levels, something was marked).
bool KlassenAuswahlZeigen(db::Query &query, TdmReports &dm);
bool JahrgangsAuswahlZeigen(db::Query &query);
bool PersonengruppenAuswahlZeigen(db::Query &query);

// Gives the pipelines their after-open handlers (done for every new pipeline module).
void AuswahlHandlerAnmelden(TdmPipelines &pipelines, TdmReports &dm);

} // namespace reports
