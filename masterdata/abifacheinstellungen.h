#pragma once

// "Einstellungen für Fächer der Oberstufe": in which half-years an upper-school subject can be
// taken, whether it can be an Abitur subject, lead subjects of project and deepening courses and
// weekly hours; and the subject combinations the school forbids or requires
// (NichtMoeglAbiFachKombi), entered pairwise in "Nicht mögliche Fachkombinationen".

#include <QDialog>
#include <QList>
#include <QStringList>
#include <functional>
#include <memory>

#include "core/util/schooltypes.h"
#include "masterdata/stammdateneditor.h"

class QComboBox;
class QListWidget;
class QPushButton;
class QTabWidget;

namespace db {
class Connection;
class Dataset;
class Field;
class Query;
} // namespace db

// The rules of the form, without a window.
class TAbiFachLogik
{
public:
    explicit TAbiFachLogik(db::Connection &connection) : m_con(connection) {}

    // The key of a combination: a pair and its mirror get the same one.
    static QString KombiPK(const QString &typ, qint64 fach1, const QString &kursart1, qint64 fach2,
                           const QString &kursart2);
    // "Phase" of the choice "Gilt für" (default: the whole upper school).
    static QString Phase(const QString &giltFuer);
    // The new-language flag by the statistics code ("" leaves it).
    static QString NeueFremdspracheFlag(const QString &statistikKrz);
    struct Zeilenregel
    {
        bool neueFsBearbeitbar, leitfachBearbeitbar, wochenstundenBearbeitbar;
    };
    static Zeilenregel ZeilenRegel(const QString &istSprache, const QString &statistikKrz, TSchulForm sf);
    // The edit rules of a flag just set on the current row of the subject query.
    static void FeldGeaendert(db::Dataset &faecher, const QString &feld);

    // Fills empty flags of all subjects (not at a central installation); "" or the message.
    QString LeereFlagsFuellen();
    // The checks of the upper-school subjects; "" or the message.
    QString AbiFachEinstellungenPruefen();
    // Sets the new-language flag of the languages by their statistics code; "" or the message.
    QString NeueFremdsprachenSetzen();
    // One row per pair of subjects (in the list's order); refusals other than an existing mirror
    // pair, one line each.
    QStringList PaareEinfuegen(const QList<qint64> &faecher, const QString &typ, const QString &phase);

private:
    db::Connection &m_con;
};

class TFrm_NichtErlaubteFachKombi : public QDialog
{
    Q_OBJECT
public:
    explicit TFrm_NichtErlaubteFachKombi(QWidget *parent = nullptr);

    // Lists every subject of the query by abbreviation, in its order.
    void setFaecher(db::Dataset *faecher);
    db::Dataset *Faecher() const { return m_faecher; }
    db::Query *FFachKombi = nullptr;
    // The IDs of the ticked subjects in the list's order.
    QList<qint64> Angekreuzt() const;

    QListWidget *clbFaecher;
    QComboBox *cbxGiltFuer;
    QPushButton *btnOK, *btnAbbrechen;

private:
    db::Dataset *m_faecher = nullptr;
};

class TFrm_AbiFachEinstellungen : public TStammdatenEditor
{
    Q_OBJECT
public:
    explicit TFrm_AbiFachEinstellungen(db::Connection *connection = nullptr, QWidget *parent = nullptr);
    ~TFrm_AbiFachEinstellungen() override;

    void setConnection(db::Connection *connection) { m_con = connection; }
    void FormShow() override;
    bool FormCloseQuery() override;
    void FormClose() override;
    db::Dataset *NavigatorQuelle() const override;

    // The page's insert: the pair dialog; typ "-" forbidden, "+" profile.
    void KombiEinfuegen(const QString &typ);
    void btnInfoKombiClick();
    void btnInfoProfilClick();
    // The current subject row changed: which columns may be edited.
    void ZeileGeaendert();

    db::Query *qryFaecher() const { return m_faecher.get(); }
    db::Query *qryKombi() const { return m_kombi.get(); }
    db::Query *qryProfil() const { return m_profil.get(); }
    // Whether a column of the subject grid may be edited now.
    bool SpalteBearbeitbar(const QString &feld) const;

    // "Schließen": the main window leaves the mode.
    std::function<void()> OnSchliessen;

    QTabWidget *pcMain;
    DataGrid *grdFaecher, *grdKombi, *grdProfil;
    QPushButton *btnKombiNeu, *btnKombiLoeschen, *btnKombiInfo, *btnProfilNeu, *btnProfilLoeschen,
        *btnProfilInfo, *btnSchliessen;

private:
    void kombiSpalten(DataGrid *grid);
    void kombiVorPost(db::Dataset &d, const QString &typ);
    bool postAlle();
    void kombiLoeschen(db::Query *q);

    db::Connection *m_con = nullptr;
    std::unique_ptr<db::Query> m_faecher, m_leitfach, m_kombi, m_profil;
    QStringList m_gesperrt;
};
