/*
 * Creates the record of one term for a list of students, with one set of values for all of them.
 * The dialog fills its boxes from the database and the catalogue tables; choosing a term loads its
 * classes, choosing a class copies that class's values into the other boxes, and two lists are
 * narrowed just before they open. On OK the boxes are gathered into one structure, checked, and
 * handed to the free function AbschnittAnlegen, which checks again and so also works without the
 * window. That function inserts the rows as one unit, and after an error the dialog stays open.
 */
#include "groups/dialoge/abschnittneuindiv.h"

#include <QAbstractItemView>
#include <QCheckBox>
#include <QComboBox>
#include <QDialogButtonBox>
#include <QFormLayout>
#include <QHBoxLayout>
#include <QLabel>
#include <QPushButton>
#include <QVBoxLayout>

#include "core/db/connection.h"
#include "core/db/dataset.h"
#include "core/db/memtable.h"
#include "core/rest/dmrest.h"
#include "core/school/eigeneschule.h"
#include "groups/dialoge/dialoghilfen.h"
#include "groups/gruppenaktion.h"
#include "groups/gruppendialoge.h"
#include "groups/gruppenlauf.h"
#include "groups/ops/gruppenhilfen.h"
#include "students/abschnittsfelder.h"
#include "ui/msgdialog.h"

namespace groups {

namespace {

// Stores an empty text as NULL instead of as an empty string.
QVariant anLeerNull(const QString &s)
{
    return s.isEmpty() ? QVariant() : QVariant(s);
}

// IDs start at 1 here. A box without a choice yields 0 through toInt, and this turns it into NULL
// rather than a reference to a row 0.
QVariant anIdNull(int id)
{
    return id > 0 ? QVariant(id) : QVariant();
}

} // namespace

// An empty result means the input is complete. Term and year group are required, the class is not,
// and Fachklasse_ID counts only if fachklasseNoetig is set: with the ID at 0 the check passes for
// a school that does not show that field and fails for one that does.
QString AbschnittNeuPruefen(const TAbschnittNeuAngaben &a)
{
    if (a.Schuljahresabschnitts_ID <= 0 || a.Jahrgang_ID <= 0 || (a.fachklasseNoetig && a.Fachklasse_ID <= 0))
        return QStringLiteral("Angaben unvollständig");
    return {};
}

// Gives no value for an ID of zero or less, for a failed query and for an unknown class alike, so
// callers cannot tell these apart. The left join keeps classes without a Fachklasse; their ID then
// reads as 0 and the text as empty.
std::optional<TKlassenVorgaben> KlassenVorgabenLesen(db::Connection &c, int klassenId)
{
    db::ResultSet rs;
    if (klassenId <= 0 ||
        !c.select(QStringLiteral("select K.Jahrgang_ID, K.ASDSchulformNr, K.PruefOrdnung, K.OrgFormKrz, "
                                 "K.Klassenart, K.Fachklasse_ID, F.Bezeichnung from Klassen K left join "
                                 "EigeneSchule_Fachklassen F on F.ID=K.Fachklasse_ID where K.ID=?"),
                  rs, {klassenId}) ||
        rs.rows.isEmpty())
        return std::nullopt;
    // The values are read by position, so the order of the columns in the select must stay in step
    // with the lines below.
    const auto &z = rs.rows.at(0);
    TKlassenVorgaben v;
    v.Jahrgang_ID = z.value(0).toInt();
    v.ASDSchulgliederung = z.value(1).toString();
    v.PruefOrdnung = z.value(2).toString();
    v.OrgFormKrz = z.value(3).toString();
    v.Klassenart = z.value(4).toString();
    v.Fachklasse_ID = z.value(5).toInt();
    v.FachklasseBezeichnung = z.value(6).toString();
    return v;
}

// Inserts the record for each student who may be changed and has none yet. On success angelegt,
// vorhanden and verweigert add up to the length of the list. A student listed twice is inserted
// once and then counted as vorhanden, because the check sees the row just written.
TAbschnittNeuErgebnis AbschnittAnlegen(db::Connection &c, const TAbschnittNeuAngaben &a,
                                       const QList<qint64> &schueler,
                                       const std::function<bool(qint64)> &erlaubt)
{
    TAbschnittNeuErgebnis e;
    e.fehler = AbschnittNeuPruefen(a);
    if (!e.fehler.isEmpty())
        return e;
    hilfe::TSql sql(c);
    // Looked up once, since the year group is the same for all students. An unknown ID gives an
    // empty text, which is stored as NULL.
    const QString asdJahrgang =
        sql.wert(QStringLiteral("select ASDJahrgang from EigeneSchule_Jahrgaenge where ID=?"),
                 {a.Jahrgang_ID})
            .toString();
    // A field left empty takes the chosen class's own value, never another class's.
    QString klassenart = a.Klassenart, orgForm = a.OrgFormKrz;
    // Only these two fields are completed from the class. The other fields left empty go into the
    // row as NULL. With no class chosen this block is skipped.
    if (const auto k = KlassenVorgabenLesen(c, a.Klassen_ID)) {
        if (klassenart.isEmpty())
            klassenart = k->Klassenart;
        if (orgForm.isEmpty())
            orgForm = k->OrgFormKrz;
    }
    TGruppenLauf lauf(c);
    lauf.setFortschritt({});
    // The function given to alsEinheit reports through its return value: an empty text means
    // success, any other text is the error for the whole list. Skipped students use continue, so
    // they do not count as errors.
    const TLaufErgebnis lauf_e = lauf.alsEinheit([&]() -> QString {
        for (const qint64 sid : schueler) {
            // Without a permission function every student counts as permitted.
            if (erlaubt && !erlaubt(sid)) {
                ++e.verweigert;
                continue;
            }
            // ok separates a failed query from one without a result. Without it, a database error
            // would look like a missing record and lead to an insert.
            bool ok = false;
            const QVariant vorhanden =
                sql.wert(QStringLiteral("select ID from SchuelerLernabschnittsdaten where Schueler_ID=? and "
                                        "Schuljahresabschnitts_ID=? and (WechselNr=0 or WechselNr is null)"),
                         {sid, a.Schuljahresabschnitts_ID}, &ok);
            if (!ok)
                return sql.fehler();
            // Only a row with WechselNr 0 or NULL counts as present. A student whose rows for this
            // term all carry another number still gets a new one.
            if (vorhanden.isValid()) {
                ++e.vorhanden;
                continue;
            }
            // The bound values follow the order of the question marks, not of the columns:
            // Hochrechnung and WechselNr are fixed at 0 and the three NP columns at NULL, so 20
            // columns take 15 values. WechselNr 0 also makes the new row one that the check above
            // finds, so a second run does not insert it again.
            const qint64 id = sql.insert(
                QStringLiteral(
                    "insert into SchuelerLernabschnittsdaten (Schueler_ID, Schuljahresabschnitts_ID, "
                    "Wiederholung, Jahrgang_ID, ASDJahrgang, Klassen_ID, Klassenart, Hochrechnung, "
                    "WechselNr, SemesterWertung, NPV_Fach_ID, NPAA_Fach_ID, NPBQ_Fach_ID, "
                    "Fachklasse_ID, PruefOrdnung, ASDSchulgliederung, Foerderschwerpunkt_ID, "
                    "OrgFormKrz, RefPaed, Schwerbehinderung) values "
                    "(?,?,?,?,?,?,?,0,0,?,NULL,NULL,NULL,?,?,?,?,?,?,?)"),
                {sid, a.Schuljahresabschnitts_ID, QStringLiteral("-"), anIdNull(a.Jahrgang_ID),
                 anLeerNull(asdJahrgang), anIdNull(a.Klassen_ID), anLeerNull(klassenart), QStringLiteral("+"),
                 anIdNull(a.Fachklasse_ID), anLeerNull(a.PruefOrdnung), anLeerNull(a.ASDSchulgliederung),
                 anIdNull(a.Foerderschwerpunkt_ID), anLeerNull(orgForm), anLeerNull(a.RefPaed),
                 hilfe::Flag(a.Schwerbehinderung)});
            // An empty return would be read as success, so a fixed text steps in when the database
            // gave no message.
            if (id <= 0)
                return sql.fehler().isEmpty() ? QStringLiteral("Datenbankfehler") : sql.fehler();
            ++e.angelegt;
        }
        return {};
    });
    e.ok = lauf_e.fehler.isEmpty();
    // The rows of a failed unit do not count as created, so the counter goes back to 0. The other
    // two counters keep what they had reached when the error occurred.
    if (!e.ok) {
        e.fehler = lauf_e.fehler.first().meldung;
        e.angelegt = 0;
    }
    return e;
}

// ---------------------------------------------------------------- the window

TFrm_AbschnittNeuIndiv::TFrm_AbschnittNeuIndiv(db::Connection *c, QList<qint64> schueler,
                                               std::function<bool(qint64)> erlaubt, QWidget *parent)
    : QDialog(parent), m_c(c), m_schueler(std::move(schueler)), m_erlaubt(std::move(erlaubt))
{
    // The constructor builds the boxes first, then fills them, decides which panels are visible,
    // and connects the signals last.
    setObjectName(QStringLiteral("Frm_AbschnittNeuIndiv"));
    const QString bez = EigeneSchuleObj ? EigeneSchuleObj->AbschnittBez() : QStringLiteral("Abschnitt");
    setWindowTitle(bez + QStringLiteral(" anlegen"));
    auto *form = new QFormLayout;
    // Creates a box, names it for lookup by object name and adds it to the form with its caption.
    // The boxes are of a type with a VorOeffnen hook, which two of them use further down.
    auto box = [this, form](const char *name, const QString &caption) {
        auto *b = new dialoghilfe::TOeffnenBox(this);
        b->setObjectName(QLatin1String(name));
        b->setMinimumWidth(260);
        form->addRow(caption, b);
        return b;
    };
    using namespace dialoghilfe;
    ledSchuljahr = box("ledSchuljahr", QStringLiteral("Schuljahr"));
    ledKlasse = box("ledKlasse", QStringLiteral("Klasse"));
    ledASDJahrgang = box("ledASDJahrgang", QStringLiteral("Jahrgang"));
    ledASDJahrgang->setToolTip(QStringLiteral("Hier ist der statistische Jahrgang einzugeben"));
    ledSGL = box("ledSGL", QStringLiteral("Schulgliederung"));
    ledPruefOrdnung = box("ledPruefOrdnung", QStringLiteral("Prüfungsordnung"));
    ledFoerderschweRPunkt = box("ledFoerderschweRPunkt", QStringLiteral("Förderschwerpunkt"));
    chbxSchwerstbehinderung = new QCheckBox(QStringLiteral("Schwerstbehinderung"), this);
    chbxSchwerstbehinderung->setObjectName(QStringLiteral("chbxSchwerstbehinderung"));
    form->addRow(QString(), chbxSchwerstbehinderung);
    ledOrgform = box("ledOrgform", QStringLiteral("Klassen-Organisationsform"));
    ledKlassenart = box("ledKlassenart", QStringLiteral("Klassenart"));
    // A panel around the box lets Angaben ask a single widget whether the field is in use.
    pnlRefPaed = new QWidget(this);
    ledRefPaed = new QComboBox(pnlRefPaed);
    ledRefPaed->setObjectName(QStringLiteral("ledRefPaed"));
    auto *refLay = new QHBoxLayout(pnlRefPaed);
    refLay->setContentsMargins(0, 0, 0, 0);
    refLay->addWidget(ledRefPaed);
    form->addRow(QStringLiteral("Reform-Pädagogik"), pnlRefPaed);
    // Stands outside the form and carries its own caption, so hiding the panel hides the caption,
    // the box and the text beside it together.
    pnlFachklasse = new QWidget(this);
    pnlFachklasse->setObjectName(QStringLiteral("pnlFachklasse"));
    lcbxFachKlasse = new dialoghilfe::TOeffnenBox(pnlFachklasse);
    // Widens only the opened list, as its entries join several columns; the closed box keeps its
    // size.
    lcbxFachKlasse->view()->setMinimumWidth(500);
    lcbxFachKlasse->setObjectName(QStringLiteral("lcbxFachKlasse"));
    edFachKlasse = new QLabel(pnlFachklasse);
    edFachKlasse->setObjectName(QStringLiteral("edFachKlasse"));
    auto *fkLay = new QHBoxLayout(pnlFachklasse);
    fkLay->setContentsMargins(0, 0, 0, 0);
    fkLay->addWidget(new QLabel(QStringLiteral("Fachklasse"), pnlFachklasse));
    fkLay->addWidget(lcbxFachKlasse);
    fkLay->addWidget(edFachKlasse, 1);

    auto *knoepfe = new QDialogButtonBox(this);
    auto *btnOK = knoepfe->addButton(QStringLiteral("Übernehmen"), QDialogButtonBox::AcceptRole);
    btnOK->setObjectName(QStringLiteral("btnOK"));
    auto *btnAbbrechen = knoepfe->addButton(QStringLiteral("Abbrechen"), QDialogButtonBox::RejectRole);
    btnAbbrechen->setObjectName(QStringLiteral("btnAbbrechen"));
    auto *lay = new QVBoxLayout(this);
    lay->addLayout(form);
    lay->addWidget(pnlFachklasse);
    lay->addWidget(knoepfe);

    ListeAusSql(
        ledSchuljahr, m_c,
        QStringLiteral(
            "select ID, Jahr, Abschnitt from Schuljahresabschnitte order by Jahr desc, Abschnitt desc"));
    // Replaces the text built from the raw columns with the school's own wording for the term. The
    // key stored in the entry stays unchanged, and entries without a positive ID are left alone.
    for (int i = 0; i < ledSchuljahr->count(); ++i) {
        const int id = ledSchuljahr->itemData(i).toInt();
        if (id > 0 && EigeneSchuleObj)
            ledSchuljahr->setItemText(i, EigeneSchuleObj->SchuljahrAbschnittText(id));
    }
    ListeAusSql(
        ledASDJahrgang, m_c,
        QStringLiteral("select ID, InternKrz from EigeneSchule_Jahrgaenge order by Sortierung, InternKrz"));
    ListeAusSql(
        ledSGL, m_c,
        QStringLiteral("select SGL, SGL, Schulform from EigeneSchule_Schulformen order by Sortierung"));
    ListeAusSql(ledFoerderschweRPunkt, m_c,
                QStringLiteral("select ID, Bezeichnung from K_Foerderschwerpunkt order by Bezeichnung"));
    // The catalogue object may not exist; the lists taken from it are then given a null table
    // instead of dereferencing it.
    ListeAusTabelle(ledPruefOrdnung, rest::DM_REST ? rest::DM_REST->mtblPruefOrdnungen : nullptr,
                    QStringLiteral("PO_Krz"), QStringLiteral("PO_NameSF"));
    ListeAusTabelle(ledOrgform, rest::DM_REST ? rest::DM_REST->mtblOrgForm : nullptr,
                    QStringLiteral("schluessel"), QStringLiteral("text"));
    ListeAusTabelle(ledKlassenart, rest::DM_REST ? rest::DM_REST->mtblKlassenart : nullptr,
                    QStringLiteral("schluessel"), QStringLiteral("text"));
    ListeAusTabelle(ledRefPaed, rest::DM_REST ? rest::DM_REST->mtblASDRefPaed : nullptr,
                    QStringLiteral("kuerzel"), QStringLiteral("bezeichnung"));
    ListeAusSql(lcbxFachKlasse, m_c,
                QStringLiteral("select ID, FKS_AP_SIM, BKIndexTyp, Bezeichnung from EigeneSchule_Fachklassen "
                               "order by Sortierung"));
    // The condition is never true, so no class is offered until SchuljahrGewaehlt loads those of
    // the chosen term.
    ListeAusSql(ledKlasse, m_c, QStringLiteral("select ID, Klasse from Klassen where 1=0"));

    // Without a loaded school the form falls back to sfG, which hides the panel. Its visibility
    // also decides, through Angaben, whether a Fachklasse is required.
    const TSchulForm sf = EigeneSchuleObj ? EigeneSchuleObj->SF() : sfG;
    pnlFachklasse->setVisible(sf == sfBK || sf == sfSB);
    const bool refPaed =
        m_c && m_c->scalar(QStringLiteral("select RefPaedagogikZeigen from EigeneSchule")).toString() ==
                   QLatin1String("+");
    // The form layout made the caption a widget of its own outside the panel, so it has to be
    // hidden separately.
    pnlRefPaed->setVisible(refPaed);
    if (auto *l = form->labelForField(pnlRefPaed))
        l->setVisible(refPaed);

    // activated is sent only when the user picks an entry, not when code sets one. KlasseGewaehlt
    // can therefore fill the other boxes without setting off further handlers.
    connect(ledSchuljahr, &QComboBox::activated, this, &TFrm_AbschnittNeuIndiv::SchuljahrGewaehlt);
    connect(ledKlasse, &QComboBox::activated, this, &TFrm_AbschnittNeuIndiv::KlasseGewaehlt);
    // Shows the part after the last " - ": "A12 - 3 - Tischler" gives "Tischler". With no valid
    // key the label is emptied.
    connect(lcbxFachKlasse, &QComboBox::activated, this, [this] {
        edFachKlasse->setText(lcbxFachKlasse->currentData().isValid()
                                  ? lcbxFachKlasse->currentText().section(QStringLiteral(" - "), -1)
                                  : QString());
    });
    // Both lists are narrowed when they are opened, so they follow whatever the boxes they depend
    // on hold at that moment. This one may answer false; the other returns true in each case.
    ledPruefOrdnung->VorOeffnen = [this] { return PruefOrdnungenFiltern(); };
    lcbxFachKlasse->VorOeffnen = [this] {
        FachklassenFiltern();
        return true;
    };
    // The buttons are connected directly, and nothing is tied to the accepted signal of the button
    // box, so OK closes the window only through btnOKClick.
    connect(btnOK, &QPushButton::clicked, this, &TFrm_AbschnittNeuIndiv::btnOKClick);
    connect(btnAbbrechen, &QPushButton::clicked, this, &QDialog::reject);
}

// Refills only the class box. Values already copied from a class into the other boxes stay as they
// are.
void TFrm_AbschnittNeuIndiv::SchuljahrGewaehlt()
{
    dialoghilfe::ListeAusSql(ledKlasse, m_c,
                             QStringLiteral("select ID, Klasse from Klassen where Schuljahresabschnitts_ID=? "
                                            "order by Sortierung, Klasse"),
                             {dialoghilfe::Schluessel(ledSchuljahr).toInt()});
}

// Copies the chosen class's values into the boxes. A field that is empty or 0 in the class leaves
// its box untouched, so an earlier entry survives there.
void TFrm_AbschnittNeuIndiv::KlasseGewaehlt()
{
    if (!m_c)
        return;
    const auto v = KlassenVorgabenLesen(*m_c, dialoghilfe::Schluessel(ledKlasse).toInt());
    if (!v)
        return;
    using dialoghilfe::SchluesselSetzen;
    if (v->Jahrgang_ID > 0)
        SchluesselSetzen(ledASDJahrgang, v->Jahrgang_ID);
    if (!v->ASDSchulgliederung.isEmpty())
        SchluesselSetzen(ledSGL, v->ASDSchulgliederung);
    if (!v->PruefOrdnung.isEmpty())
        SchluesselSetzen(ledPruefOrdnung, v->PruefOrdnung);
    if (!v->OrgFormKrz.isEmpty())
        SchluesselSetzen(ledOrgform, v->OrgFormKrz);
    if (!v->Klassenart.isEmpty())
        SchluesselSetzen(ledKlassenart, v->Klassenart);
    // The label is set by hand, since setting the box from code does not send the signal that
    // otherwise updates it.
    if (v->Fachklasse_ID > 0) {
        SchluesselSetzen(lcbxFachKlasse, v->Fachklasse_ID);
        edFachKlasse->setText(v->FachklasseBezeichnung);
    }
}

// The filter depends on the school division and the year group, so both must be chosen first;
// otherwise a message is shown and the result is false.
bool TFrm_AbschnittNeuIndiv::PruefOrdnungenFiltern()
{
    const QString sgl = dialoghilfe::Schluessel(ledSGL).toString();
    if (sgl.isEmpty()) {
        ui::MessageDialog(QStringLiteral("Keine Schulgliederung definiert"), ui::mtError, ui::mbOK);
        return false;
    }
    if (!dialoghilfe::Schluessel(ledASDJahrgang).isValid()) {
        ui::MessageDialog(QStringLiteral("Kein Jahrgang definiert"), ui::mtError, ui::mbOK);
        return false;
    }
    // Without the catalogue or a connection there is nothing to filter by; the list stays as it is
    // and the answer is still true.
    db::Dataset *po = rest::DM_REST ? rest::DM_REST->mtblPruefOrdnungen : nullptr;
    if (!po || !m_c)
        return true;
    // The box holds the ID of the school's own year group, while the filter takes the ASDJahrgang
    // code stored with it.
    const QString asd =
        m_c->scalar(QStringLiteral("select ASDJahrgang from EigeneSchule_Jahrgaenge where ID=?"),
                    {dialoghilfe::Schluessel(ledASDJahrgang)})
            .toString();
    const TListenFilter f =
        PruefOrdnungFilter(sgl, EigeneSchuleObj ? EigeneSchuleObj->SchulformKrz() : QString(), asd);
    // Remembered because the list is rebuilt below; afterwards the selection is set again from
    // this key.
    const QVariant gewaehlt = dialoghilfe::Schluessel(ledPruefOrdnung);
    // A filter that does not apply leaves the whole list.
    po->setFiltered(po->setFilter(f.Filter));
    dialoghilfe::ListeAusTabelle(ledPruefOrdnung, po, QStringLiteral("PO_Krz"), QStringLiteral("PO_NameSF"));
    // The table belongs to the shared catalogue object, so a filter left on would narrow it for
    // its other users as well. It may be lifted only after the list has been filled.
    po->setFiltered(false);
    dialoghilfe::SchluesselSetzen(ledPruefOrdnung, gewaehlt);
    return true;
}

void TFrm_AbschnittNeuIndiv::FachklassenFiltern()
{
    const QString sgl = dialoghilfe::Schluessel(ledSGL).toString();
    // With no school division chosen all entries are listed; otherwise only those whose BKIndexTyp
    // equals its key.
    if (sgl.isEmpty())
        dialoghilfe::ListeAusSql(lcbxFachKlasse, m_c,
                                 QStringLiteral("select ID, FKS_AP_SIM, BKIndexTyp, Bezeichnung from "
                                                "EigeneSchule_Fachklassen order by Sortierung"));
    else
        dialoghilfe::ListeAusSql(
            lcbxFachKlasse, m_c,
            QStringLiteral("select ID, FKS_AP_SIM, BKIndexTyp, Bezeichnung from "
                           "EigeneSchule_Fachklassen where BKIndexTyp=? order by Sortierung"),
            {sgl});
}

// Reads the boxes by key, not by shown text. A box without a choice gives 0 or an empty text,
// which the check and the insert treat as not given.
TAbschnittNeuAngaben TFrm_AbschnittNeuIndiv::Angaben() const
{
    using dialoghilfe::Schluessel;
    TAbschnittNeuAngaben a;
    a.Schuljahresabschnitts_ID = Schluessel(ledSchuljahr).toInt();
    a.Klassen_ID = Schluessel(ledKlasse).toInt();
    a.Jahrgang_ID = Schluessel(ledASDJahrgang).toInt();
    a.ASDSchulgliederung = Schluessel(ledSGL).toString();
    a.PruefOrdnung = Schluessel(ledPruefOrdnung).toString();
    a.Foerderschwerpunkt_ID = Schluessel(ledFoerderschweRPunkt).toInt();
    a.Schwerbehinderung = chbxSchwerstbehinderung->isChecked();
    a.OrgFormKrz = Schluessel(ledOrgform).toString();
    a.Klassenart = Schluessel(ledKlassenart).toString();
    // isVisibleTo(this) asks whether the panel itself was hidden, regardless of whether the dialog
    // is on screen yet; isVisible would be false before it is shown. The value of a hidden field
    // is dropped.
    a.RefPaed = pnlRefPaed->isVisibleTo(this) ? Schluessel(ledRefPaed).toString() : QString();
    a.fachklasseNoetig = pnlFachklasse->isVisibleTo(this);
    // KlasseGewaehlt can fill this box even while its panel is hidden. The 0 keeps such a value
    // out of the record.
    a.Fachklasse_ID = a.fachklasseNoetig ? Schluessel(lcbxFachKlasse).toInt() : 0;
    return a;
}

bool TFrm_AbschnittNeuIndiv::AbschnittAnlegen()
{
    if (!m_c)
        return false;
    // The namespace has to be written out, because the method of the same name hides the free
    // function. The result stays in m_ergebnis after the call.
    m_ergebnis = groups::AbschnittAnlegen(*m_c, Angaben(), m_schueler, m_erlaubt);
    if (!m_ergebnis.ok) {
        ui::MessageDialog(m_ergebnis.fehler, ui::mtError, ui::mbOK);
        return false;
    }
    return true;
}

void TFrm_AbschnittNeuIndiv::btnOKClick()
{
    // Checked here so that incomplete input gets its message before the database is touched.
    const QString fehlt = AbschnittNeuPruefen(Angaben());
    if (!fehlt.isEmpty()) {
        ui::MessageDialog(fehlt, ui::mtError, ui::mbOK);
        return;
    }
    // After a failure the message has already been shown and the window stays open with its
    // entries, so the user can correct them and try again.
    if (AbschnittAnlegen())
        done(ui::mrOk);
}

namespace {

// Registers the window for gaAbschnittNeu, so the engine can create it from the function given
// here.
TESSIL_GRUPPEN_DIALOG(
    gaAbschnittNeu, TFrm_AbschnittNeuIndiv,
    [](TGruppenAktion &engine) -> std::unique_ptr<QWidget> {
        // The permission check keeps this pointer, so the engine must outlive the window. The
        // dialog gets the full student list, and AbschnittAnlegen asks for each student and counts
        // the refused ones.
        TGruppenAktion *e = &engine;
        return std::make_unique<TFrm_AbschnittNeuIndiv>(
            engine.Verbindung(), engine.SchuelerListe(),
            [e](qint64 sid) { return e->StammdatenAendernErlaubt(sid, -1); });
    },
    nullptr);

} // namespace

} // namespace groups
