/*
 * Records one KAoA characteristic, either as a new row for several students or as a change to an
 * existing row. The form is a cascade: a choice in one list filters a table of the shared
 * rest::DM_REST module and refills the list below it, down to one further input picked by the
 * option kind. Eingabe() turns the widgets into a TKAoAEingabe, which the free functions check and
 * write without knowing the form. Because the table filters are shared, they are set before a list
 * is read and lifted again when the form goes. With ID above 0 saving updates that row and closes
 * the form, otherwise it inserts and stays open for the next entry.
 */
#include "groups/dialoge/kaoamerkmale.h"

#include <QComboBox>
#include <QGridLayout>
#include <QHBoxLayout>
#include <QLabel>
#include <QLineEdit>
#include <QPushButton>
#include <QVBoxLayout>

#include "core/db/connection.h"
#include "core/db/memtable.h"
#include "core/rest/dmrest.h"
#include "core/school/eigeneschule.h"
#include "core/school/jahrgang.h"
#include "groups/dialoge/dialoghilfen.h"
#include "groups/gruppenaktion.h"
#include "groups/gruppendialoge.h"
#include "groups/gruppenlauf.h"
#include "groups/ops/gruppenhilfen.h"
#include "ui/msgdialog.h"

namespace groups {

namespace {

// Maps "nothing chosen" to an invalid QVariant, which is bound as NULL: 17 stays 17, while 0 and
// negative numbers become NULL.
QVariant kaoaId(int id)
{
    return id > 0 ? QVariant(id) : QVariant();
}

// The order is fixed by the column lists of the insert and the update: Jahrgang, Bemerkung, then
// the six IDs. Both callers put Abschnitt_ID in front, and the update appends the row's ID, so a
// new field has to go into this list and both statements at the same position.
QVariantList kaoaWerte(const TKAoAEingabe &e)
{
    return {e.jahrgang,
            e.bemerkung ? QVariant(*e.bemerkung) : QVariant(),
            kaoaId(e.kategorie),
            kaoaId(e.merkmal),
            kaoaId(e.zusatzmerkmal),
            kaoaId(e.anschlussoption),
            kaoaId(e.berufsfeld),
            kaoaId(e.ebene4)};
}

// Takes a pointer to member, so callers can name a table while rest::DM_REST is null. They get
// nullptr then, instead of dereferencing the missing module.
db::MemTable *kaoaTabelle(db::MemTable *rest::TDM_REST::*t)
{
    return rest::DM_REST ? rest::DM_REST->*t : nullptr;
}

} // namespace

// Compares after trimming and upper-casing, so " freitext " gives Freitext. Empty text and "KEINE"
// both mean Keine, whereas an unknown word gives nullopt, which lets ZusatzmerkmalGewaehlt tell
// "no option" from "not understood".
std::optional<TKAoAOption> KAoAOptionAus(const QString &optionsart)
{
    const QString a = optionsart.trimmed().toUpper();
    if (a.isEmpty() || a == QLatin1String("KEINE"))
        return TKAoAOption::Keine;
    if (a == QLatin1String("ANSCHLUSSOPTION"))
        return TKAoAOption::Anschlussoption;
    if (a == QLatin1String("FREITEXT"))
        return TKAoAOption::Freitext;
    if (a == QLatin1String("FREITEXT_BERUF"))
        return TKAoAOption::FreitextBeruf;
    if (a == QLatin1String("BERUFSFELD"))
        return TKAoAOption::Berufsfeld;
    if (a == QLatin1String("SBO_EBENE_4"))
        return TKAoAOption::Ebene4;
    return std::nullopt;
}

QString KAoAOptionCaption(TKAoAOption option)
{
    switch (option) {
    case TKAoAOption::Keine:
        return QStringLiteral("Keine Option");
    case TKAoAOption::Anschlussoption:
        return QStringLiteral("Anschlussoption");
    case TKAoAOption::Freitext:
        return QStringLiteral("Freitext");
    case TKAoAOption::FreitextBeruf:
        return QStringLiteral("Freitext Beruf");
    case TKAoAOption::Berufsfeld:
        return QStringLiteral("Berufsfeld");
    case TKAoAOption::Ebene4:
        return QStringLiteral("SBO EB4");
    }
    return {};
}

// An empty result means the input may be saved. Only the three IDs are looked at; term, year group
// and the option's further input are not, the last being left to KAoAWeitereFehlen.
QString KAoAPruefen(const TKAoAEingabe &e)
{
    if (e.kategorie <= 0 || e.merkmal <= 0 || e.zusatzmerkmal <= 0)
        return QStringLiteral("Angaben unvollständig");
    return {};
}

// Looks only at the field belonging to the option, so a value left in another one does not count.
// A free text of nothing but spaces is as missing as none at all.
bool KAoAWeitereFehlen(TKAoAOption option, const TKAoAEingabe &e)
{
    switch (option) {
    case TKAoAOption::Keine:
        return false;
    case TKAoAOption::Freitext:
    case TKAoAOption::FreitextBeruf:
        return !e.bemerkung || e.bemerkung->trimmed().isEmpty();
    case TKAoAOption::Berufsfeld:
        return e.berufsfeld <= 0;
    case TKAoAOption::Anschlussoption:
        return e.anschlussoption <= 0;
    case TKAoAOption::Ebene4:
        return e.ebene4 <= 0;
    }
    return false;
}

// Checks the input before touching the database, then inserts one row per student who has a
// matching section. With an empty student list the loop does nothing and reports no error.
TKAoAErgebnis KAoAEinfuegen(db::Connection &c, const QList<qint64> &schueler, const TKAoAEingabe &e)
{
    TKAoAErgebnis r;
    r.fehler = KAoAPruefen(e);
    if (!r.fehler.isEmpty())
        return r;
    hilfe::TSql sql(c);
    TGruppenLauf lauf(c);
    lauf.setFortschritt({});
    // The lambda reports failure by returning a text, and an empty text means success. Returning
    // at the first failed statement ends the loop, so later students are not tried once one has
    // failed.
    const TLaufErgebnis le = lauf.alsEinheit([&]() -> QString {
        for (const qint64 sid : schueler) {
            bool ok = false;
            // Only the section with WechselNr=0 is accepted. The ok flag separates the two reasons
            // for an empty value: a failed query stops the whole run, while a student without such
            // a section is skipped and not counted.
            const QVariant abschnitt =
                sql.wert(QStringLiteral("select ID from SchuelerLernabschnittsdaten where Schueler_ID=? and "
                                        "Schuljahresabschnitts_ID=? and WechselNr=0"),
                         {sid, e.sja}, &ok);
            if (!ok)
                return sql.fehler();
            if (!abschnitt.isValid())
                continue;
            if (!sql.exec(QStringLiteral("insert into SchuelerKAoADaten (Abschnitt_ID, Jahrgang, Bemerkung, "
                                         "KategorieID, MerkmalID, ZusatzmerkmalID, AnschlussoptionID, "
                                         "BerufsfeldID, SBO_Ebene4ID) values (?,?,?,?,?,?,?,?,?)"),
                          QVariantList{abschnitt} + kaoaWerte(e)))
                return sql.fehler();
            ++r.geschrieben;
        }
        return {};
    });
    r.ok = le.fehler.isEmpty();
    // The counter has already gone up for rows inserted before the failure. If the third of five
    // students fails it stands at 2, and since the run is one transaction it is put back to 0.
    if (!r.ok) {
        r.fehler = le.fehler.first().meldung;
        r.geschrieben = 0;
    }
    return r;
}

// Works from the entry's own student, not from any student set in the form: entry to section,
// section to student, student to the section in the chosen term. The update then rewrites the row,
// so changing the term moves it to another section.
TKAoAErgebnis KAoAAendern(db::Connection &c, qint64 id, const TKAoAEingabe &e)
{
    TKAoAErgebnis r;
    r.fehler = KAoAPruefen(e);
    if (!r.fehler.isEmpty())
        return r;
    hilfe::TSql sql(c);
    const QVariant sid =
        sql.wert(QStringLiteral("select LA.Schueler_ID from SchuelerLernabschnittsdaten LA, "
                                "SchuelerKAoADaten KA where KA.ID=? and LA.ID=KA.Abschnitt_ID"),
                 {id});
    // Sorting by WechselNr puts the section with the lowest number first. Unlike the insert, this
    // does not demand WechselNr=0. When the first query found no student the second is not run at
    // all.
    const QVariant abschnitt =
        sid.isValid() ? sql.wert(QStringLiteral("select LA.ID from SchuelerLernabschnittsdaten LA where "
                                                "LA.Schueler_ID=? and LA.Schuljahresabschnitts_ID=? order by "
                                                "LA.WechselNr, LA.ID"),
                                 {sid, e.sja})
                      : QVariant();
    if (!abschnitt.isValid()) {
        // Both a missing section and a database error end with an invalid value; the error text
        // tells them apart. Only the first sets ohneAbschnitt, which btnOKClick uses to close the
        // dialog without a message.
        r.ohneAbschnitt = sql.fehler().isEmpty();
        r.fehler = r.ohneAbschnitt ? QStringLiteral("Der Schüler hat im gewählten Schuljahr keinen "
                                                    "Lernabschnitt; der Eintrag wurde nicht geändert.")
                                   : sql.fehler();
        return r;
    }
    if (!sql.exec(QStringLiteral("update SchuelerKAoADaten set Abschnitt_ID=?, Jahrgang=?, Bemerkung=?, "
                                 "KategorieID=?, MerkmalID=?, ZusatzmerkmalID=?, AnschlussoptionID=?, "
                                 "BerufsfeldID=?, SBO_Ebene4ID=? where ID=?"),
                  QVariantList{abschnitt} + kaoaWerte(e) + QVariantList{id})) {
        r.fehler = sql.fehler();
        return r;
    }
    r.ok = true;
    r.geschrieben = 1;
    return r;
}

// ---------------------------------------------------------------- the window

TFrm_KAoAMerkmaleEingeben::TFrm_KAoAMerkmaleEingeben(db::Connection *c, TGruppenAktion *engine,
                                                     QWidget *parent)
    : QDialog(parent), m_c(c), m_engine(engine)
{
    setObjectName(QStringLiteral("Frm_KAoAMerkmaleEingeben"));
    setWindowTitle(QStringLiteral("KAoA-Merkmale eingeben"));
    // The inputs are children of layMain, and Eingabe() asks for their visibility relative to it.
    // Moving an input elsewhere would change what is saved.
    layMain = new QWidget(this);
    layMain->setObjectName(QStringLiteral("layMain"));
    auto *raster = new QGridLayout(layMain);
    int zeile = 0;
    // Adds a label and a list in the current grid row and moves on to the next. The label comes
    // back through the reference, so labels that are not needed later can share tmp; layMain owns
    // them all the same.
    auto box = [&](const char *name, QLabel *&label, const QString &caption) {
        auto *b = new QComboBox(layMain);
        b->setObjectName(QLatin1String(name));
        b->setMinimumWidth(320);
        label = new QLabel(caption, layMain);
        raster->addWidget(label, zeile, 0);
        raster->addWidget(b, zeile, 1);
        ++zeile;
        return b;
    };
    QLabel *tmp = nullptr;
    ledSchuljahr = box("ledSchuljahr", tmp, QStringLiteral("Schuljahr"));
    cbxJahrgang = box("cbxJahrgang", lblJahrgang, QStringLiteral("Jahrgang"));
    --zeile; // "Gliederung" takes the place of "Jahrgang"
    ledGliederung = box("ledGliederung", lblGliederung, QStringLiteral("Gliederung"));
    ledKategorie = box("ledKategorie", tmp, QStringLiteral("Kategorie"));
    ledMerkmal = box("ledMerkmal", tmp, QStringLiteral("Merkmal"));
    ledZusatzmerkmal = box("ledZusatzmerkmal", lblZusatzmerkmal, QStringLiteral("Zusatzmerkmal"));
    // One place for the further input: free text or one of three lists.
    ledBerufsfeld = box("ledBerufsfeld", lblOption, QStringLiteral("Keine Option"));
    lblOption->setObjectName(QStringLiteral("lblOption"));
    // Steps back so that four inputs share one cell: the rows so far are 0 to 4, ledBerufsfeld
    // went into row 5 and zeile became 6, so it returns to 5 for the text field and the other two
    // lists. Visibility decides which of them is seen.
    --zeile;
    edFreitext = new QLineEdit(layMain);
    edFreitext->setObjectName(QStringLiteral("edFreitext"));
    raster->addWidget(edFreitext, zeile, 1);
    ledAnschlussoption = new QComboBox(layMain);
    ledAnschlussoption->setObjectName(QStringLiteral("ledAnschlussoption"));
    raster->addWidget(ledAnschlussoption, zeile, 1);
    ledEbene4 = new QComboBox(layMain);
    ledEbene4->setObjectName(QStringLiteral("ledEbene4"));
    raster->addWidget(ledEbene4, zeile, 1);
    ++zeile;
    btnOK = new QPushButton(QStringLiteral("Übernehmen"), layMain);
    btnOK->setObjectName(QStringLiteral("btnOK"));
    btnSchliessen = new QPushButton(QStringLiteral("Schließen"), this);
    btnSchliessen->setObjectName(QStringLiteral("btnSchliessen"));
    auto *knoepfe = new QHBoxLayout;
    knoepfe->addStretch();
    knoepfe->addWidget(btnOK);
    knoepfe->addWidget(btnSchliessen);
    raster->addLayout(knoepfe, zeile, 0, 1, 2);
    // In the group window's tall pane the inputs stay together at the top.
    raster->setRowStretch(zeile + 1, 1);
    auto *lay = new QVBoxLayout(this);
    lay->addWidget(layMain);

    dialoghilfe::ListeAusSql(
        ledSchuljahr, m_c,
        QStringLiteral("select ID, Jahr, Abschnitt from Schuljahresabschnitte order by Jahr "
                       "desc, Abschnitt desc"),
        {}, false);
    // Only the displayed text is replaced; the item data remains the term's ID, by which terms are
    // selected and saved.
    for (int i = 0; i < ledSchuljahr->count(); ++i)
        if (EigeneSchuleObj)
            ledSchuljahr->setItemText(
                i, EigeneSchuleObj->SchuljahrAbschnittText(ledSchuljahr->itemData(i).toInt()));
    // SGL is selected twice because it serves as key as well as text, so the key read from this
    // list is the code itself and can go straight into the filters.
    dialoghilfe::ListeAusSql(
        ledGliederung, m_c,
        QStringLiteral("select SGL, SGL, Schulform from EigeneSchule_Schulformen order by "
                       "Sortierung"));
    // Has to follow the filling of the list, as there is no entry to select before.
    if (EigeneSchuleObj)
        dialoghilfe::SchluesselSetzen(ledSchuljahr, EigeneSchuleObj->AktAbschnittID());
    // Exactly one of the two rows is visible, according to the school form. Eingabe() relies on
    // this to leave out the year group where the Gliederung list is used.
    cbxJahrgang->setVisible(!bk());
    lblJahrgang->setVisible(!bk());
    ledGliederung->setVisible(bk());
    lblGliederung->setVisible(bk());
    // Besides loading the categories this brings the shared cell into its starting state, with the
    // text field shown but disabled and the three lists hidden.
    kategorieLeeren();

    // The signal activated comes from the user's choices only, not from a selection made in code.
    // AktuelleDatenSetzen therefore calls the handlers itself after each preset.
    connect(cbxJahrgang, &QComboBox::activated, this, &TFrm_KAoAMerkmaleEingeben::JahrgangGewaehlt);
    connect(ledGliederung, &QComboBox::activated, this, &TFrm_KAoAMerkmaleEingeben::GliederungGewaehlt);
    connect(ledKategorie, &QComboBox::activated, this, &TFrm_KAoAMerkmaleEingeben::KategorieGewaehlt);
    connect(ledMerkmal, &QComboBox::activated, this, &TFrm_KAoAMerkmaleEingeben::MerkmalGewaehlt);
    connect(ledZusatzmerkmal, &QComboBox::activated, this, &TFrm_KAoAMerkmaleEingeben::ZusatzmerkmalGewaehlt);
    connect(btnOK, &QPushButton::clicked, this, &TFrm_KAoAMerkmaleEingeben::btnOKClick);
    connect(btnSchliessen, &QPushButton::clicked, this, [this] { done(ui::mrOk); });
}

TFrm_KAoAMerkmaleEingeben::~TFrm_KAoAMerkmaleEingeben()
{
    // The filters sit on tables that outlive this form, so they are lifted here even if the form
    // was never closed by a button.
    FormCloseQuery();
}

// Without a school object the form counts as sfG, so the answer is false and the year group list
// is used.
bool TFrm_KAoAMerkmaleEingeben::bk() const
{
    const TSchulForm sf = EigeneSchuleObj ? EigeneSchuleObj->SF() : sfG;
    return sf == sfBK || sf == sfSB;
}

void TFrm_KAoAMerkmaleEingeben::liste(QComboBox *box, db::MemTable *tabelle)
{
    dialoghilfe::ListeAusTabelle(box, tabelle, QStringLiteral("id"), QStringLiteral("text"));
}

// Translates the ID held by a list into the code that the filters expect. It moves the cursor of
// the shared table and sees only rows passing the current filter, so a caller must not depend on
// the cursor's position afterwards. No choice (ID 0) gives an empty code.
QString TFrm_KAoAMerkmaleEingeben::bezeichner(db::MemTable *tabelle, int id) const
{
    if (!tabelle || !tabelle->isActive() || id <= 0)
        return {};
    // The entry by its ID among the rows the list shows.
    for (tabelle->first(); !tabelle->eof(); tabelle->next())
        if (tabelle->fieldByName(QStringLiteral("id"))->value().toInt() == id)
            return tabelle->fieldByName(QStringLiteral("bezeichner"))->asString();
    return {};
}

// Resets the lowest level of the cascade. The empty, disabled text field is left visible to fill
// the shared cell while there is no option, and m_option is reset with it so that the check before
// saving matches what is shown.
void TFrm_KAoAMerkmaleEingeben::optionenLeeren()
{
    ledZusatzmerkmal->clear();
    ledZusatzmerkmal->setEnabled(false);
    lblZusatzmerkmal->setEnabled(false);
    lblOption->setEnabled(false);
    lblOption->setText(KAoAOptionCaption(TKAoAOption::Keine));
    m_option = TKAoAOption::Keine;
    edFreitext->clear();
    edFreitext->show();
    edFreitext->setEnabled(false);
    for (QComboBox *b : {ledBerufsfeld, ledAnschlussoption, ledEbene4}) {
        b->clear();
        b->hide();
    }
}

void TFrm_KAoAMerkmaleEingeben::merkmalLeeren()
{
    ledMerkmal->clear();
    optionenLeeren();
}

// Empties everything from the category downwards and reloads the categories as the table is
// filtered at that moment. Callers that change the year group must set the filter first, or the
// old categories would come back.
void TFrm_KAoAMerkmaleEingeben::kategorieLeeren()
{
    merkmalLeeren();
    ledKategorie->clear();
    liste(ledKategorie, kaoaTabelle(&rest::TDM_REST::mtblKAoAKategorie));
}

// Presets the form from the top down, because each level's list exists only after the handler of
// the level above has run. An ID of 0 skips its level. An id of 0 also makes the next save an
// insert.
void TFrm_KAoAMerkmaleEingeben::AktuelleDatenSetzen(qint64 id, int sja_id, const QString &jg,
                                                    const QString &gl, int kat_id, int mm_id, int zm_id,
                                                    int bf_id, int ao_id, int sbo_e4_id, const QString &ft)
{
    ID = id;
    dialoghilfe::SchluesselSetzen(ledSchuljahr, sja_id);
    if (bk()) {
        dialoghilfe::SchluesselSetzen(ledGliederung, gl.isEmpty() ? QVariant() : QVariant(gl));
        lblGliederung->setText(gl.isEmpty() ? QStringLiteral("Gliederung auswählen")
                                            : QStringLiteral("Gliederung"));
        merkmalLeeren();
        if (rest::DM_REST)
            rest::DM_REST->KAoAMerkmaleFiltern(QString(), gl);
        liste(ledKategorie, kaoaTabelle(&rest::TDM_REST::mtblKAoAKategorie));
        // A single item still counts as no category found: counts of 0 and 1 bring the message, 2
        // does not. Without a Gliederung no message appears, as nothing has been asked for yet.
        if (ledKategorie->count() <= 1 && !gl.isEmpty())
            ui::MessageDialog(
                QStringLiteral("Für die Gliederung \"%1\" wurden keine KAoA-Kategorien gefunden").arg(gl),
                ui::mtInformation, ui::mbOK);
    } else {
        const QString alle = JahrgangObj ? JahrgangObj->AlleKAoAJahrgaenge(false) : QString();
        // Empty parts are dropped, so a missing year group object, which yields an empty text,
        // gives an empty list and not one blank entry.
        dialoghilfe::ListeAusTexten(cbxJahrgang, alle.split(QLatin1Char(','), Qt::SkipEmptyParts));
        if (!jg.isEmpty()) {
            // An entry's year group may no longer be among the offered ones. It is added so that
            // it can be selected, and saving the entry again keeps it.
            if (cbxJahrgang->findData(jg) < 0)
                cbxJahrgang->addItem(jg, jg);
            dialoghilfe::SchluesselSetzen(cbxJahrgang, jg);
            if (rest::DM_REST)
                rest::DM_REST->KAoAKategorienFiltern(jg);
            kategorieLeeren();
            lblJahrgang->setText(QStringLiteral("Jahrgang"));
        } else {
            if (rest::DM_REST)
                rest::DM_REST->KAoAKategorienFiltern(QString());
            kategorieLeeren();
            lblJahrgang->setText(QStringLiteral("Jahrgang auswählen"));
        }
    }
    if (kat_id > 0) {
        dialoghilfe::SchluesselSetzen(ledKategorie, kat_id);
        KategorieGewaehlt();
    }
    if (mm_id > 0) {
        dialoghilfe::SchluesselSetzen(ledMerkmal, mm_id);
        MerkmalGewaehlt();
    }
    if (zm_id > 0) {
        dialoghilfe::SchluesselSetzen(ledZusatzmerkmal, zm_id);
        ZusatzmerkmalGewaehlt();
    }
    // The further inputs come last, since MerkmalGewaehlt empties them and ZusatzmerkmalGewaehlt
    // fills the one list that suits the option. A value for another option finds an empty, hidden
    // list and is not picked up by Eingabe().
    if (bf_id > 0)
        dialoghilfe::SchluesselSetzen(ledBerufsfeld, bf_id);
    if (!ft.isEmpty())
        edFreitext->setText(ft);
    if (ao_id > 0)
        dialoghilfe::SchluesselSetzen(ledAnschlussoption, ao_id);
    if (sbo_e4_id > 0)
        dialoghilfe::SchluesselSetzen(ledEbene4, sbo_e4_id);
}

void TFrm_KAoAMerkmaleEingeben::JahrgangGewaehlt()
{
    lblJahrgang->setText(QStringLiteral("Jahrgang"));
    if (rest::DM_REST)
        rest::DM_REST->KAoAKategorienFiltern(dialoghilfe::Schluessel(cbxJahrgang).toString());
    kategorieLeeren();
}

// Unlike JahrgangGewaehlt, this leaves the category list alone and fills the characteristics
// directly, filtered by Gliederung with an empty category. Choosing a category afterwards narrows
// them by both.
void TFrm_KAoAMerkmaleEingeben::GliederungGewaehlt()
{
    lblGliederung->setText(QStringLiteral("Gliederung"));
    merkmalLeeren();
    if (rest::DM_REST)
        rest::DM_REST->KAoAMerkmaleFiltern(QString(), dialoghilfe::Schluessel(ledGliederung).toString());
    liste(ledMerkmal, kaoaTabelle(&rest::TDM_REST::mtblKAoAMerkmal));
}

// Clears the lower levels first, which leaves ledKategorie and its choice untouched, then filters
// by the category's code. The Gliederung takes part only for the school forms that show it.
void TFrm_KAoAMerkmaleEingeben::KategorieGewaehlt()
{
    merkmalLeeren();
    const QString kat = bezeichner(kaoaTabelle(&rest::TDM_REST::mtblKAoAKategorie),
                                   dialoghilfe::Schluessel(ledKategorie).toInt());
    const QString gl = bk() ? dialoghilfe::Schluessel(ledGliederung).toString() : QString();
    if (rest::DM_REST)
        rest::DM_REST->KAoAMerkmaleFiltern(kat, gl);
    liste(ledMerkmal, kaoaTabelle(&rest::TDM_REST::mtblKAoAMerkmal));
}

void TFrm_KAoAMerkmaleEingeben::MerkmalGewaehlt()
{
    optionenLeeren();
    const QString mm = bezeichner(kaoaTabelle(&rest::TDM_REST::mtblKAoAMerkmal),
                                  dialoghilfe::Schluessel(ledMerkmal).toInt());
    // Without a code there is nothing to filter by, so the additional characteristic stays empty
    // and disabled, as optionenLeeren left it.
    if (mm.isEmpty() || !rest::DM_REST)
        return;
    rest::DM_REST->KAoAZusatzMerkmaleFiltern(mm);
    liste(ledZusatzmerkmal, kaoaTabelle(&rest::TDM_REST::mtblKAoAZusatzmerkmal));
    // More than one item is needed to enable the list, the same threshold as for the categories.
    const bool da = ledZusatzmerkmal->count() > 1;
    ledZusatzmerkmal->setEnabled(da);
    lblZusatzmerkmal->setEnabled(da);
}

// Decides from the chosen row's optionsart which input occupies the shared cell. The row is
// searched twice, once for its code and once for the option kind, which is read only if the table
// has that field. If no row matches, the kind stays empty and means Keine.
void TFrm_KAoAMerkmaleEingeben::ZusatzmerkmalGewaehlt()
{
    db::MemTable *t = kaoaTabelle(&rest::TDM_REST::mtblKAoAZusatzmerkmal);
    const int id = dialoghilfe::Schluessel(ledZusatzmerkmal).toInt();
    const QString zm = bezeichner(t, id);
    QString art;
    if (t && t->isActive() && t->findField(QStringLiteral("optionsart")))
        for (t->first(); !t->eof(); t->next())
            if (t->fieldByName(QStringLiteral("id"))->value().toInt() == id) {
                art = t->fieldByName(QStringLiteral("optionsart"))->asString();
                break;
            }
    const auto option = KAoAOptionAus(art);
    // An unknown kind changes nothing: the option and input of the previous choice remain as they
    // were.
    if (!option)
        return;
    m_option = *option;
    lblOption->setText(KAoAOptionCaption(m_option));
    lblOption->setEnabled(m_option != TKAoAOption::Keine);
    edFreitext->setVisible(m_option == TKAoAOption::Keine || m_option == TKAoAOption::Freitext ||
                           m_option == TKAoAOption::FreitextBeruf);
    edFreitext->setEnabled(m_option == TKAoAOption::Freitext || m_option == TKAoAOption::FreitextBeruf);
    ledBerufsfeld->setVisible(m_option == TKAoAOption::Berufsfeld);
    ledAnschlussoption->setVisible(m_option == TKAoAOption::Anschlussoption);
    ledEbene4->setVisible(m_option == TKAoAOption::Ebene4);
    // The occupational fields are listed as they are, whereas the other two lists are first
    // filtered by the additional characteristic's code, and follow-up options by the year group as
    // well.
    if (m_option == TKAoAOption::Berufsfeld)
        liste(ledBerufsfeld, kaoaTabelle(&rest::TDM_REST::mtblKAoABerufsfeld));
    if (m_option == TKAoAOption::Anschlussoption && rest::DM_REST) {
        rest::DM_REST->KAoAAnschlussoptionenFiltern(zm, dialoghilfe::Schluessel(cbxJahrgang).toString());
        liste(ledAnschlussoption, kaoaTabelle(&rest::TDM_REST::mtblKAoAAnschlussoption));
    }
    if (m_option == TKAoAOption::Ebene4 && rest::DM_REST) {
        rest::DM_REST->KAoAEbene4Filtern(zm);
        liste(ledEbene4, kaoaTabelle(&rest::TDM_REST::mtblKAoAEbene4));
    }
}

// Hidden inputs count as not entered. If an occupational field was chosen and the user then
// switches to a free-text characteristic, ledBerufsfeld keeps its selection but is hidden, so
// berufsfeld becomes 0 and is stored as NULL. Visibility is asked relative to layMain, so the
// result does not depend on the dialog itself being on screen.
TKAoAEingabe TFrm_KAoAMerkmaleEingeben::Eingabe() const
{
    using dialoghilfe::Schluessel;
    TKAoAEingabe e;
    e.sja = Schluessel(ledSchuljahr).toInt();
    e.jahrgang = cbxJahrgang->isVisibleTo(layMain) ? Schluessel(cbxJahrgang).toString() : QString();
    // Visible is enough, enabled is not required: without an option the text field is shown
    // disabled, so the remark is an empty text and not NULL. NULL is stored when one of the three
    // lists takes its place.
    if (edFreitext->isVisibleTo(layMain))
        e.bemerkung = edFreitext->text();
    e.kategorie = Schluessel(ledKategorie).toInt();
    e.merkmal = Schluessel(ledMerkmal).toInt();
    e.zusatzmerkmal = Schluessel(ledZusatzmerkmal).toInt();
    e.berufsfeld = ledBerufsfeld->isVisibleTo(layMain) ? Schluessel(ledBerufsfeld).toInt() : 0;
    e.anschlussoption = ledAnschlussoption->isVisibleTo(layMain) ? Schluessel(ledAnschlussoption).toInt() : 0;
    e.ebene4 = ledEbene4->isVisibleTo(layMain) ? Schluessel(ledEbene4).toInt() : 0;
    return e;
}

void TFrm_KAoAMerkmaleEingeben::btnOKClick()
{
    // Reset before any check, so that Geschrieben() gives 0 whenever this attempt ends early.
    m_geschrieben = 0;
    const TKAoAEingabe e = Eingabe();
    const QString fehlt = KAoAPruefen(e);
    if (!fehlt.isEmpty()) {
        ui::MessageDialog(fehlt, ui::mtError, ui::mbOK);
        return;
    }
    // Missing further input is only a question, and anything but Yes stops the save. The
    // incomplete IDs above cannot be overridden.
    if (KAoAWeitereFehlen(m_option, e) &&
        ui::MessageDialog(
            QStringLiteral("Für das Merkmal \"%1\" ist eigentlich die Eingabe von weiteren Angaben "
                           "erforderlich...Trotzdem speichern?")
                .arg(ledMerkmal->currentText()),
            ui::mtConfirmation, ui::mbYesNo) != ui::mrYes)
        return;
    if (!m_c)
        return;
    TKAoAErgebnis r;
    if (ID > 0) {
        r = KAoAAendern(*m_c, ID, e);
        // No section in the chosen term: nothing is written, and the dialog closes all the same.
        if (!r.ok && !r.ohneAbschnitt) {
            ui::MessageDialog(r.fehler, ui::mtError, ui::mbOK);
            return;
        }
        m_geschrieben = r.geschrieben;
        done(ui::mrOk);
        return;
    }
    // A single student set in Schueler_ID takes precedence over the group. With neither student
    // nor engine the list is empty and no row is written.
    const QList<qint64> schueler = Schueler_ID > 0 ? QList<qint64>{Schueler_ID}
                                                   : (m_engine ? m_engine->SchuelerListe() : QList<qint64>{});
    r = KAoAEinfuegen(*m_c, schueler, e);
    if (!r.ok) {
        ui::MessageDialog(r.fehler, ui::mtError, ui::mbOK);
        return;
    }
    m_geschrieben = r.geschrieben;
    // Term and year group stay as chosen and only the levels from the category down are emptied,
    // so that another characteristic can be entered for the same students.
    kategorieLeeren();
}

void TFrm_KAoAMerkmaleEingeben::FormCloseQuery()
{
    if (rest::DM_REST)
        rest::DM_REST->KAoAFilterAufheben();
}

namespace {

// Supplies two functions for the action: one builds the dialog, the other runs when the group
// window starts it.
TESSIL_GRUPPEN_DIALOG(
    gaKAoADatenEingeben, TFrm_KAoAMerkmaleEingeben,
    [](TGruppenAktion &engine) -> std::unique_ptr<QWidget> {
        auto d = std::make_unique<TFrm_KAoAMerkmaleEingeben>(engine.Verbindung(), &engine);
        // The zeros and empty texts mean a new entry in the current term. Schueler_ID is left at 0
        // too, so saving takes the students from the engine.
        d->AktuelleDatenSetzen(0, EigeneSchuleObj ? EigeneSchuleObj->AktAbschnittID() : 0, QString(),
                               QString(), 0, 0, 0, 0, 0, 0, QString());
        // The group window's start button saves; the dialog's own buttons stay hidden.
        d->btnOK->hide();
        d->btnSchliessen->hide();
        return d;
    },
    [](QWidget &dialog, TGruppenAktion &) {
        // The window hands over a plain QWidget, so the cast picks out this form and ignores any
        // other. The handler is called directly and does not need the hidden button.
        if (auto *d = qobject_cast<TFrm_KAoAMerkmaleEingeben *>(&dialog))
            d->btnOKClick();
    });

} // namespace

} // namespace groups
