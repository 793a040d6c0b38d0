// The individual filter as the mode MODE_FILTER_1 docks it: the dialog in the right pane, lent
// the student list of the main window.

#include <QVBoxLayout>
#include <QWidget>

#include "core/datamodule/dm1.h"
#include "core/db/field.h"
#include "core/db/memtable.h"
#include "core/db/query.h"
#include "core/rest/dmrest.h"
#include "core/school/eigeneschule.h"
#include "mainwindow/mainwindow.h"
#include "mainwindow/modeswitcher.h"
#include "mainwindow/startprozesse.h"
#include "selection/filteri.h"
#include "signin/mtnuser.h"
#include "signin/settings.h"
#include "students/schueler.h"

namespace {

// Entries of a server catalogue: the first of the key and text columns it has.
QList<selection::TFilterIEintrag> katalogEintraege(db::MemTable *t, const QStringList &schluessel,
                                                   const QStringList &texte)
{
    QList<selection::TFilterIEintrag> out;
    // A closed table is opened on demand and left open for later calls; a missing table or a
    // failed open gives an empty list.
    if (!t || (!t->isActive() && !t->open()))
        return out;
    db::Field *k = nullptr, *x = nullptr;
    // The order of the names decides, not that of the table's columns: with "kuerzel" and
    // "schluessel" both present, "kuerzel" wins.
    for (const QString &n : schluessel)
        if (!k)
            k = t->findField(n);
    for (const QString &n : texte)
        if (!x)
            x = t->findField(n);
    if (!k || !x)
        return out;
    for (int r = 0; r < t->recordCount(); ++r) {
        // Keys are trimmed and rows with a blank key dropped, while the text is taken unchanged.
        // Duplicate keys are kept.
        const QString key = t->rowValue(r, k->index()).toString().trimmed();
        if (!key.isEmpty())
            out.append({key, t->rowValue(r, x->index()).toString()});
    }
    return out;
}

// Resolves a criterion name to its catalogue: first the two nationality fields, then the
// career-orientation table, then the general table. An unknown name gives an empty list, as does a
// missing REST module.
QList<selection::TFilterIEintrag> serverKatalog(const QString &kriterium)
{
    rest::TDM_REST *r = rest::DM_REST;
    if (!r)
        return {};
    // Ordered by preference, and shared by all criteria of the general table below.
    const QStringList schluessel{QStringLiteral("kuerzel"),      QStringLiteral("schluessel"),
                                 QStringLiteral("codeDEStatis"), QStringLiteral("Nr"),
                                 QStringLiteral("code"),         QStringLiteral("SchulNr")};
    const QStringList texte{QStringLiteral("bezeichnung"), QStringLiteral("Klartext"), QStringLiteral("text"),
                            QStringLiteral("Bezeichnung"), QStringLiteral("Name")};
    const bool adjektiv = TessilSettings && TessilSettings->FStaatAdjektiv;
    // Handled ahead of the general table because the key must be "codeDEStatis" here; the general
    // key list would prefer "kuerzel" or "schluessel" if the table had them. The text column also
    // depends on a setting, which is read anew at each call.
    if (kriterium == QLatin1String("Schueler.StaatKrz") || kriterium == QLatin1String("Schueler.StaatKrz2"))
        return katalogEintraege(
            r->mtblStaat, {QStringLiteral("codeDEStatis")},
            {adjektiv ? QStringLiteral("staatsangehoerigkeit") : QStringLiteral("bezeichnung")});
    // The map holds pointers to members, not to tables. It is built once, but each lookup is
    // resolved against the REST module of the current call, so a replaced module leaves no stale
    // table pointer behind.
    static const QHash<QString, db::MemTable * rest::TDM_REST::*> tabellen{
        {QStringLiteral("Schueler.GeburtslandSchueler"), &rest::TDM_REST::mtblStaat},
        {QStringLiteral("Schueler.GeburtslandMutter"), &rest::TDM_REST::mtblStaat},
        {QStringLiteral("Schueler.GeburtslandVater"), &rest::TDM_REST::mtblStaat},
        {QStringLiteral("Schueler.VerkehrsspracheFamilie"), &rest::TDM_REST::mtblVerkehrssprachen},
        {QStringLiteral("Schueler.Land"), &rest::TDM_REST::mtblLaender},
        {QStringLiteral("Schueler.DauerKindergartenbesuch"), &rest::TDM_REST::mtblASDDauerKindergartenbesuch},
        {QStringLiteral("Schueler.EinschulungsartASD"), &rest::TDM_REST::mtblEinschulungsart},
        {QStringLiteral("Schueler.Uebergangsempfehlung_JG5"),
         &rest::TDM_REST::mtblASDUebergangsempfehlungJg5},
        {QStringLiteral("Schueler.ErsteSchulform_SI"), &rest::TDM_REST::mtblASDErsteSchulformSI},
        {QStringLiteral("Schueler.LSSchulform"), &rest::TDM_REST::mtblSchulformen},
        {QStringLiteral("Schueler.LSSchulformSIM"), &rest::TDM_REST::mtblASDHerkunftsschulformen},
        {QStringLiteral("Versetzung"), &rest::TDM_REST::mtblASDHerkunftsarten},
        {QStringLiteral("Schueler.LSEntlassArt"), &rest::TDM_REST::mtblASDAbgangsarten},
        {QStringLiteral("Schueler.Entlassart"), &rest::TDM_REST::mtblASDAbgangsarten},
        {QStringLiteral("Schueler.LSJahrgang"), &rest::TDM_REST::mtblASDZulJahrgaenge},
        {QStringLiteral("Versetzungsvermerk"), &rest::TDM_REST::mtblVersVermerke},
        {QStringLiteral("SchuelerLernabschnittsdaten.OrgFormKrz"), &rest::TDM_REST::mtblOrgForm},
        {QStringLiteral("SchuelerLernabschnittsdaten.Klassenart"), &rest::TDM_REST::mtblKlassenart},
        {QStringLiteral("SchuelerLernabschnittsdaten.BilingualerZweig"), &rest::TDM_REST::mtblBilingual},
        {QStringLiteral("SchuelerLernabschnittsdaten.PruefOrdnung"), &rest::TDM_REST::mtblPruefOrdnungen},
    };
    // Career orientation: the condition compares the catalogue's IDs.
    static const QHash<QString, db::MemTable * rest::TDM_REST::*> kaoa{
        {QStringLiteral("KAoAKategorie"), &rest::TDM_REST::mtblKAoAKategorie},
        {QStringLiteral("KAoAMerkmal"), &rest::TDM_REST::mtblKAoAMerkmal},
        {QStringLiteral("KAoAZusatzmerkmal"), &rest::TDM_REST::mtblKAoAZusatzmerkmal},
        {QStringLiteral("KAoAAnschlussoption"), &rest::TDM_REST::mtblKAoAAnschlussoption},
        {QStringLiteral("KAoABerufsfeld"), &rest::TDM_REST::mtblKAoABerufsfeld},
        {QStringLiteral("KAoAEbene4"), &rest::TDM_REST::mtblKAoAEbene4},
    };
    // The key columns are limited to the ID, so a catalogue without one yields no entries instead
    // of falling back to its short codes.
    if (auto it = kaoa.find(kriterium); it != kaoa.end())
        return katalogEintraege(r->*(it.value()), {QStringLiteral("id"), QStringLiteral("ID")},
                                {QStringLiteral("bezeichnung"), QStringLiteral("kuerzel")});
    if (auto it = tabellen.find(kriterium); it != tabellen.end())
        return katalogEintraege(r->*(it.value()), schluessel, texte);
    return {};
}

// The codes of the server's grade catalogue in the order of its "sortierung".
QStringList notenskala()
{
    QList<std::pair<int, QString>> noten;
    db::MemTable *t = rest::DM_REST ? rest::DM_REST->mtblNoten : nullptr;
    if (!t || (!t->isActive() && !t->open()))
        return {};
    db::Field *k = t->findField(QStringLiteral("kuerzel"));
    db::Field *s = t->findField(QStringLiteral("sortierung"));
    // Without "kuerzel" the loop does not run at all. Without "sortierung" the row number serves
    // as the sort key, which keeps the order of the table.
    for (int r = 0; k && r < t->recordCount(); ++r)
        noten.append({s ? t->rowValue(r, s->index()).toInt() : r, t->rowValue(r, k->index()).toString()});
    // Only the numbers are compared, so grades with the same number must keep their table order,
    // hence the stable sort: (2,B), (1,A), (2,C) becomes A, B, C.
    std::stable_sort(noten.begin(), noten.end(),
                     [](const auto &a, const auto &b) { return a.first < b.first; });
    QStringList out;
    // Of a repeated code the first place in the sorted order counts; empty codes are left out.
    for (const auto &n : noten)
        if (!n.second.isEmpty() && !out.contains(n.second))
            out << n.second;
    return out;
}

// Selects the SQL dialect in which values are written as literals. Anything but a MariaDB
// connection, including no connection at all, counts as SQLite.
TDBProviderType providerTyp()
{
    return DM1 && DM1->connection() && DM1->connection()->kind() == db::DriverKind::MariaDB ? dbpMySQL
                                                                                            : dbpSQLite;
}

// Adapter between the mode and the filter dialog: it owns the widget to be docked and lends the
// dialog the session's data and the student list through a host of values and callbacks. The
// callbacks capture this object; the dialog is a descendant of its form and is destroyed with it.
class TFilterIModusFormular : public TModusFormular
{
public:
    // The window pointer is null when the context's window is not the main window, so the
    // callbacks check it before use.
    explicit TFilterIModusFormular(const TModusKontext &k)
        : layMain(new QWidget(&form)), m_fenster(qobject_cast<Tfrm_Hauptformular *>(k.fenster))
    {
        layMain->setObjectName(QStringLiteral("layMain"));
        auto *lay = new QVBoxLayout(layMain);
        lay->setContentsMargins(0, 0, 0, 0);
        dialog = new TFrm_FilterI(layMain);
        lay->addWidget(dialog);
    }

    QWidget *Formular() override { return &form; }

    // Each showing takes a new snapshot of the filter, which is what restoring goes back to, and
    // builds a new host. The dialog gets the host before its own FormShow runs.
    void FormShow() override
    {
        if (AktSchueler) {
            m_alt.Bedingung = AktSchueler->Bedingung;
            m_alt.Werte = AktSchueler->BedingungWerte;
            m_alt.Text = AktSchueler->BedingungText();
            m_alt.Typ = AktSchueler->FilterTyp();
        }
        dialog->setHost(host());
        dialog->FormShow();
    }

private:
    // Plain values such as the school form, the connection and the display flags are fixed when
    // the host is built and only renewed at the next showing. The callbacks read the session when
    // they are called.
    TFilterIHost host()
    {
        TFilterIHost h;
        // Signing in is required in every case; an administrator then passes without the single
        // right being checked.
        h.Darf = [](int recht) {
            return MtnUser && MtnUser->LoggedIn() && (MtnUser->IsAdmin() || MtnUser->Darf(recht));
        };
        h.SchulForm = EigeneSchuleObj ? EigeneSchuleObj->SF() : sfG;
        h.ExterneWieAktive = TessilSettings && TessilSettings->FExterneWieAktive;
        h.Verbindung = DM1 ? DM1->connection() : nullptr;
        h.Status = rest::DM_REST ? rest::DM_REST->mtblSchuelerStatus : nullptr;
        // Without a school the value is an invalid variant, which can be told apart from a real
        // section ID.
        h.AktAbschnitt = EigeneSchuleObj ? QVariant(EigeneSchuleObj->AktAbschnittID()) : QVariant();
        h.Notenskala = notenskala;
        h.Katalog = serverKatalog;
        h.KAoAZeigen = TessilSettings && TessilSettings->FAnzeigeOptionen.KAoA;
        // The upper level shows through its grade levels.
        h.HatOberstufe = DM1 && DM1->connection() &&
                         DM1->connection()
                                 ->scalar(QStringLiteral("select count(*) from EigeneSchule_Jahrgaenge where "
                                                         "ASDJahrgang in ('EF','Q1','Q2')"))
                                 .toInt() > 0;
        // The column stores its flag as text, and only "+" means yes. Without a school or
        // connection the host's default stands.
        if (EigeneSchuleObj && DM1 && DM1->connection())
            h.JVAZeigen =
                DM1->connection()->scalar(QStringLiteral("select JVAZeigen from EigeneSchule")).toString() ==
                QLatin1String("+");
        // Puts the condition into the shared student list itself, then shows the list again and
        // passes on its result. With no list or window it returns -1 before anything is changed.
        h.Testen = [this](const selection::SqlBedingung &b, const QString &text) {
            if (!AktSchueler || !m_fenster)
                return -1;
            b.setzeIn(*AktSchueler);
            AktSchueler->setBedingungText(text);
            AktSchueler->setFilterTyp(ftIndivIDual);
            return m_fenster->ZeigeSchuelerListe();
        };
        // Sets no filter: the student page is shown with whatever condition the list already has.
        h.Uebernehmen = [this] {
            if (m_fenster)
                m_fenster->ZeigeSchuelerSeite(false);
        };
        // Saves the condition the student list currently holds, not one passed in by the dialog,
        // so it is the last one put into effect.
        h.Speichern = [this] {
            if (!AktSchueler || !DM1)
                return;
            // The stored text is the condition with its values written as literals (other
            // clients read it); the save dialog checks it like every stored filter.
            const TDBProviderType typ = providerTyp();
            const QString text =
                selection::SqlBedingung(AktSchueler->Bedingung, AktSchueler->BedingungWerte).alsSqlText(typ);
            // The save dialog writes the chosen name through the pointer in the arguments, so this
            // variable has to live until the call returns. The list's text changes only if the
            // dialog was accepted and the name is not empty.
            QString name;
            QVariantMap args{{QStringLiteral("fMode"), 1},
                             {QStringLiteral("fSQLText"), text},
                             {QStringLiteral("fArt"), QStringLiteral("A")},
                             {QStringLiteral("fSQLTabellen"), QStringLiteral("Schueler")},
                             {QStringLiteral("Name"), QVariant::fromValue(&name)}};
            // The list then says which stored filter it shows.
            if (mainwindow::StartDialogAufrufen(QStringLiteral("Tfrm_FilterSpeichern"), args) && !name.isEmpty())
                AktSchueler->setBedingungText(name);
        };
        // Combines the SQL of the list query with the values of the current condition; without a
        // student list or data module the result is an empty string.
        h.ListenSQL = [] {
            if (!AktSchueler || !DM1)
                return QString();
            const TDBProviderType typ = providerTyp();
            // The statement with the values written in, as a reader of the file would run it.
            return selection::SqlBedingung(DM1->qrySchueler->sql(), AktSchueler->BedingungWerte)
                .alsSqlText(typ);
        };
        h.StandardFilter = [this] {
            if (!AktSchueler || !m_fenster)
                return;
            // Only the type is switched here; the condition, its values and its text are not
            // assigned.
            AktSchueler->setFilterTyp(ftStandard);
            m_fenster->ZeigeSchuelerListe();
        };
        // Goes back to the state at the last showing of the form, however many conditions were
        // tested since. If the condition text still equals the saved one, the list is not loaded
        // again.
        h.Wiederherstellen = [this] {
            if (!AktSchueler || !m_fenster || AktSchueler->Bedingung == m_alt.Bedingung)
                return;
            AktSchueler->Bedingung = m_alt.Bedingung;
            AktSchueler->BedingungWerte = m_alt.Werte;
            AktSchueler->setBedingungText(m_alt.Text);
            AktSchueler->setFilterTyp(m_alt.Typ);
            m_fenster->ZeigeSchuelerListe();
        };
        return h;
    }

    // Must stay declared before layMain: members are initialised in this order, and layMain is
    // created as a child of the form. The form then deletes layMain and, with it, the dialog.
    QWidget form;
    QWidget *layMain;
    TFrm_FilterI *dialog = nullptr;
    Tfrm_Hauptformular *m_fenster;
    // Filter state at the last showing. If there was no student list then, a new object keeps the
    // standard type with an empty condition.
    struct
    {
        QString Bedingung;
        QVariantMap Werte;
        QString Text;
        TFilterTyp Typ = ftStandard;
    } m_alt;
};

} // namespace

TESSIL_MODUS_FORMULAR(TFrm_FilterI, TFilterIModusFormular);
