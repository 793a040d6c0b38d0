/*
 * Builds the filter page, reads its controls into a criteria structure and has the resulting SQL
 * condition tried out on the student list. The page reaches the list only through the callbacks in
 * m_host. FormShow() adapts tabs and rows to school form and user rights, fills the catalogues and
 * then resets the controls, in that order. Testen() checks the dates, collects the criteria and
 * passes the condition to the host, and a result above zero enables the buttons for taking over,
 * saving and exporting. A negated criterion is kept nowhere but in its control's font, bold and
 * italic together.
 */
#include "selection/filteri.h"

#include <QCheckBox>
#include <QComboBox>
#include <QEvent>
#include <QFileDialog>
#include <QFileInfo>
#include <QFormLayout>
#include <QGridLayout>
#include <QGroupBox>
#include <QHBoxLayout>
#include <QLabel>
#include <QLineEdit>
#include <QListWidget>
#include <QPushButton>
#include <QSaveFile>
#include <QSpinBox>
#include <QTabWidget>
#include <QVBoxLayout>

#include "core/db/connection.h"
#include "core/db/dataset.h"
#include "core/db/field.h"
#include "core/util/germanformat.h"
#include "core/util/messagedialog.h"
#include "selection/kategoriebedingung.h"
#include "ui/choicewidgets.h"

using selection::TJaNein;

namespace {

// Role of the database key in the check lists. The combo boxes use the default user role instead,
// which addItem() and currentData() share.
constexpr int kSchluessel = Qt::UserRole + 1;

// Describes to the user the double click that eventFilter() handles; text and behaviour have to
// change together.
QString infoText()
{
    return QStringLiteral(
        "Hinweis: Um eine einzelne Bedingung zu negieren, führen Sie einen Doppelklick auf die entprechende "
        "Bedingung aus, diese wird dann fett und Kursiv dargestellt.\r\nBeispiel: Um alle Schüler mit "
        "ausländischer Staatsangehörigkeit zu ermitteln, wählen Sie als Staatsangehörigkeit \"Deutschland\" "
        "aus und übernehmen Sie den Eintrag in die Liste. Anschließend die Liste doppelklicken.");
}

// Asks for the defined state first, because an undefined panel must not be read as No.
TJaNein jaNein(const TYesNoPanel *p)
{
    if (!p->IsDefined())
        return TJaNein::Undefiniert;
    return p->IsChecked() ? TJaNein::Ja : TJaNein::Nein;
}

void jaNeinSetzen(TYesNoPanel *p, TJaNein w)
{
    // The panel takes a check only while defined; undefined clears both buttons.
    p->setIsDefined(w != TJaNein::Undefiniert);
    p->setIsChecked(w == TJaNein::Ja);
}

// Returns the keys of the ticked entries in list order, not their texts; an empty result means
// nothing is ticked.
QVariantList angehakt(const QListWidget *l)
{
    QVariantList out;
    for (int i = 0; i < l->count(); ++i)
        if (l->item(i)->checkState() == Qt::Checked)
            out << l->item(i)->data(kSchluessel);
    return out;
}

// 0 is the lowest value and stands for "not given": the spin box shows its special text at the
// minimum. That text is one blank because Qt treats an empty string as no special text and would
// show "0".
QSpinBox *jahrFeld(QWidget *parent, const char *name, int max)
{
    auto *s = new QSpinBox(parent);
    s->setObjectName(QString::fromLatin1(name));
    s->setRange(0, max);
    s->setSpecialValueText(QStringLiteral(" "));
    return s;
}

} // namespace

TFrm_FilterI::TFrm_FilterI(QWidget *parent) : QWidget(parent)
{
    setObjectName(QStringLiteral("TFrm_FilterI"));
    setWindowTitle(QStringLiteral("Filter I"));
    aufbauen();
}

TFrm_FilterI::~TFrm_FilterI() = default;

// Creates the controls once and wires them. Catalogue entries come later from katalogeFuellen(),
// since they depend on the host and are read again each time FormShow() runs.
void TFrm_FilterI::aufbauen()
{
    auto *haupt = new QVBoxLayout(this);
    auto *kopf = new QHBoxLayout;
    kopf->addWidget(new QLabel(QStringLiteral("Filter benennen"), this));
    edFilterName = new QLineEdit(this);
    edFilterName->setObjectName(QStringLiteral("edFilterName"));
    kopf->addWidget(edFilterName, 1);
    auto knopf = [&](QPushButton *&b, const char *name, const QString &text) {
        b = new QPushButton(text, this);
        b->setObjectName(QString::fromLatin1(name));
        kopf->addWidget(b);
    };
    knopf(btnTesten, "btnTesten", QStringLiteral("Testen"));
    knopf(btnUebernehmen, "btnUebernehmen", QStringLiteral("Übernehmen"));
    knopf(btnSpeichern, "btnSpeichern", QStringLiteral("Speichern"));
    knopf(btnZuruecksetzen, "btnZuruecksetzen", QStringLiteral("Zurücksetzen"));
    knopf(btnSQLSpeichern, "btnSQLSpeichern", QStringLiteral("SQL-Befehl in Datei speichern"));
    knopf(btnInfo, "btnInfo", QStringLiteral("INFO"));
    knopf(btnAbbrechen, "btnAbbrechen", QStringLiteral("Abbrechen"));
    // Hidden from the start, yet wired below to the host's restore callback.
    btnAbbrechen->hide();
    chbxGanzeAbfrageNegieren = new QCheckBox(QStringLiteral("Ganze Abfrage negieren"), this);
    chbxGanzeAbfrageNegieren->setObjectName(QStringLiteral("chbxGanzeAbfrageNegieren"));
    chbxGanzeAbfrageNegieren->hide();
    kopf->addWidget(chbxGanzeAbfrageNegieren);
    haupt->addLayout(kopf);

    connect(btnTesten, &QPushButton::clicked, this, [this] { Testen(); });
    // The host may leave callbacks unset, so they are tested before the call; calling an empty
    // std::function would throw.
    connect(btnUebernehmen, &QPushButton::clicked, this, [this] {
        if (m_host.Uebernehmen)
            m_host.Uebernehmen();
    });
    connect(btnSpeichern, &QPushButton::clicked, this, [this] {
        if (m_host.Speichern)
            m_host.Speichern();
    });
    // A click gives the button the focus: the user's reset also returns the list to the standard.
    connect(btnZuruecksetzen, &QPushButton::clicked, this, [this] { Zuruecksetzen(true); });
    connect(btnSQLSpeichern, &QPushButton::clicked, this, [this] { SQLInDateiSpeichern(); });
    connect(btnInfo, &QPushButton::clicked, this, [this] { Info(); });
    connect(btnAbbrechen, &QPushButton::clicked, this, [this] {
        if (m_host.Wiederherstellen)
            m_host.Wiederherstellen();
    });

    pcFilter = new QTabWidget(this);
    pcFilter->setObjectName(QStringLiteral("pcFilter"));
    haupt->addWidget(pcFilter, 1);
    tsIndividualdaten1 = new QWidget(pcFilter);
    tsIndividualdaten1->setObjectName(QStringLiteral("tsIndividualdaten1"));
    pcFilter->addTab(tsIndividualdaten1, QStringLiteral("Individualdaten I"));
    auto *raster = new QGridLayout(tsIndividualdaten1);

    auto *gbStatus = new QGroupBox(QStringLiteral("Status"), tsIndividualdaten1);
    auto *ls = new QVBoxLayout(gbStatus);
    clbStatus = new QListWidget(gbStatus);
    clbStatus->setObjectName(QStringLiteral("clbStatus"));
    ls->addWidget(clbStatus);
    raster->addWidget(gbStatus, 0, 0);

    auto *gbPerson = new QGroupBox(QStringLiteral("Person"), tsIndividualdaten1);
    auto *fp = new QFormLayout(gbPerson);
    cbGeschlecht = new QComboBox(gbPerson);
    cbGeschlecht->setObjectName(QStringLiteral("cbGeschlecht"));
    // The item data, not the position, goes into the criteria. The empty first entry carries 0, so
    // "no choice" arrives there as 0.
    cbGeschlecht->addItem(QString(), 0);
    cbGeschlecht->addItem(QStringLiteral("männlich"), 3);
    cbGeschlecht->addItem(QStringLiteral("weiblich"), 4);
    cbGeschlecht->addItem(QStringLiteral("divers"), 5);
    cbGeschlecht->addItem(QStringLiteral("ohne Angabe"), 6);
    fp->addRow(QStringLiteral("Geschlecht"), cbGeschlecht);
    // The placeholder only hints at the format. What was typed is not checked until Testen() reads
    // it through datumLesen().
    auto datum = [&](QLineEdit *&e, const char *name, QWidget *eltern) {
        e = new QLineEdit(eltern);
        e->setObjectName(QString::fromLatin1(name));
        e->setPlaceholderText(QStringLiteral("TT.MM.JJJJ"));
        e->setMaximumWidth(110);
    };
    auto vonBis = [&](QLineEdit *&von, QLineEdit *&bis, const char *n1, const char *n2,
                      const QString &titel) {
        datum(von, n1, gbPerson);
        datum(bis, n2, gbPerson);
        auto *z = new QHBoxLayout;
        z->addWidget(von);
        z->addWidget(new QLabel(QStringLiteral("bis"), gbPerson));
        z->addWidget(bis);
        z->addStretch();
        fp->addRow(titel, z);
    };
    vonBis(edGeburtVon, edGeburtBis, "edGeburtVon", "edGeburtBis", QStringLiteral("Geburtsdatum von...bis"));
    vonBis(edAufnahmeVon, edAufnahmeBis, "edAufnahmeVon", "edAufnahmeBis",
           QStringLiteral("Aufnahmedatum von...bis"));
    edGeburtsort = new QLineEdit(gbPerson);
    edGeburtsort->setObjectName(QStringLiteral("edGeburtsort"));
    edGeburtsort->setToolTip(QStringLiteral("Auch Teileingabe möglich"));
    fp->addRow(QStringLiteral("Geburtsort"), edGeburtsort);
    edKreis = new QLineEdit(gbPerson);
    edKreis->setObjectName(QStringLiteral("edKreis"));
    edKreis->setToolTip(QStringLiteral("Mehrere Angaben durch Komma trennen"));
    fp->addRow(QStringLiteral("Kreis"), edKreis);
    spZuzugVon = jahrFeld(gbPerson, "spZuzugVon", 2100);
    spZuzugBis = jahrFeld(gbPerson, "spZuzugBis", 2100);
    auto *zz = new QHBoxLayout;
    zz->addWidget(spZuzugVon);
    zz->addWidget(new QLabel(QStringLiteral("bis"), gbPerson));
    zz->addWidget(spZuzugBis);
    zz->addStretch();
    fp->addRow(QStringLiteral("Zuzugsjahr von...bis"), zz);
    spEPJahre = jahrFeld(gbPerson, "spEPJahre", 9);
    fp->addRow(QStringLiteral("EP-Jahre"), spEPJahre);
    cbErzieherArt = new QComboBox(gbPerson);
    cbErzieherArt->setObjectName(QStringLiteral("cbErzieherArt"));
    fp->addRow(QStringLiteral("Erziehungsberechtigte, Art"), cbErzieherArt);
    raster->addWidget(gbPerson, 0, 1);

    auto *gbKonf = new QGroupBox(QStringLiteral("Konfession"), tsIndividualdaten1);
    auto *lk = new QVBoxLayout(gbKonf);
    clbKonfession = new QListWidget(gbKonf);
    clbKonfession->setObjectName(QStringLiteral("clbKonfession"));
    lk->addWidget(clbKonfession);
    // below the status, so that the page takes two columns
    raster->addWidget(gbKonf, 1, 0);

    auto *gbMerkmale = new QGroupBox(QStringLiteral("Merkmale"), tsIndividualdaten1);
    auto *fm = new QFormLayout(gbMerkmale);
    auto jn = [&](TYesNoPanel *&p, const char *name, const QString &titel) {
        p = new TYesNoPanel(gbMerkmale);
        p->setObjectName(QString::fromLatin1(name));
        p->setMinimumWidth(150);
        fm->addRow(titel, p);
    };
    jn(ynGeloescht, "ynGeloescht", QStringLiteral("Gelöscht"));
    jn(ynGesperrt, "ynGesperrt", QStringLiteral("Gesperrt"));
    jn(ynVolljaehrig, "ynVolljaehrig", QStringLiteral("Volljährig"));
    jn(ynKeineAuskunft, "ynKeineAuskunft", QStringLiteral("Keine Auskunft an Dritte"));
    jn(ynNeuZugewandert, "ynNeuZugewandert", QStringLiteral("Neu zugewandert"));
    raster->addWidget(gbMerkmale, 1, 1);
    raster->setColumnStretch(1, 1);

    // Only these controls of the first page react to the negating double click here. Kriterien()
    // reads a negation for them but none for birthplace, district or the year fields.
    for (QWidget *w :
         std::initializer_list<QWidget *>{clbStatus, clbKonfession, cbGeschlecht, cbErzieherArt, edGeburtVon,
                                          edGeburtBis, edAufnahmeVon, edAufnahmeBis})
        negierbar(w);
    // Testen() searches the whole page for edits carrying this property, so a further date edit is
    // checked as soon as it is marked. The property "titel" supplies the name shown in the error
    // message.
    for (QLineEdit *e : {edGeburtVon, edGeburtBis, edAufnahmeVon, edAufnahmeBis})
        e->setProperty("datum", true);
    for (QLineEdit *e : {edGeburtVon, edGeburtBis})
        e->setProperty("titel", QStringLiteral("Geburtsdatum"));
    for (QLineEdit *e : {edAufnahmeVon, edAufnahmeBis})
        e->setProperty("titel", QStringLiteral("Aufnahmedatum"));
    seitenAufbauen();
    // Nothing has been tested yet, so there is no condition to take over, save or export.
    knoepfeFreigeben(false);
}

// A list receives its mouse events on its viewport, not on the list widget itself, so the filter
// has to be installed on both.
void TFrm_FilterI::negierbar(QWidget *control)
{
    control->installEventFilter(this);
    if (auto *l = qobject_cast<QListWidget *>(control))
        l->viewport()->installEventFilter(this);
}

bool TFrm_FilterI::eventFilter(QObject *watched, QEvent *event)
{
    if (event->type() == QEvent::MouseButtonDblClick) {
        QWidget *w = qobject_cast<QWidget *>(watched);
        // The event may arrive at a list's viewport or at a child of a combo box. It is led back
        // to the control itself, because Negiert() is later asked about that control's font.
        if (w && qobject_cast<QListWidget *>(w->parentWidget()))
            w = w->parentWidget();
        else if (w && qobject_cast<QComboBox *>(w->parentWidget()))
            w = w->parentWidget();
        if (w && w == lbVermerkarten) {
            // The remark kinds also reveal their relation.
            NegationUmschalten(w);
            gbVermerkBeziehung->show();
            return true;
        }
        if (w) {
            NegationUmschalten(w);
            // Returning true ends the handling here, so the control does not also act on the
            // double click.
            return true;
        }
    }
    return QWidget::eventFilter(watched, event);
}

// Switches bold and italic together. The font is both the display and the only record of the
// negation, so other code must not set this pair for mere decoration.
void TFrm_FilterI::NegationUmschalten(QWidget *control)
{
    QFont f = control->font();
    const bool an = !Negiert(control);
    f.setBold(an);
    f.setItalic(an);
    control->setFont(f);
}

// Both attributes are needed: a control that is only bold does not count as negated.
bool TFrm_FilterI::Negiert(const QWidget *control)
{
    return control->font().bold() && control->font().italic();
}

void TFrm_FilterI::katalogeFuellen()
{
    clbStatus->clear();
    // A missing dataset leaves the list empty; one that is already active is used as it is and not
    // opened again.
    if (db::Dataset *ds = m_host.Status; ds && (ds->isActive() || ds->open())) {
        db::Field *k = ds->findField(QStringLiteral("schluessel"));
        db::Field *t = ds->findField(QStringLiteral("text"));
        // With either column missing, the loop condition fails at once and no entry is added.
        for (int r = 0; k && t && r < ds->recordCount(); ++r) {
            bool zahl = false;
            // Keys are compared as numbers later, so a row whose key is not an integer is left
            // out: " 2 " becomes 2, while an empty key or "A" is skipped.
            const int id = ds->rowValue(r, k->index()).toString().trimmed().toInt(&zahl);
            if (!zahl)
                continue;
            auto *item = new QListWidgetItem(ds->rowValue(r, t->index()).toString(), clbStatus);
            item->setData(kSchluessel, id);
            item->setFlags(item->flags() | Qt::ItemIsUserCheckable);
            // A list entry shows a check box only once it has a check state; the flag alone is not
            // enough.
            item->setCheckState(Qt::Unchecked);
        }
    }
    clbKonfession->clear();
    cbErzieherArt->clear();
    // The empty first entry has no data, so currentData() gives an invalid value for "no choice".
    // The reset returns to this entry by index 0.
    cbErzieherArt->addItem(QString());
    // The status list above does not need the connection and stays filled; the lists below remain
    // empty without one.
    if (!m_host.Verbindung)
        return;
    db::ResultSet rs;
    // A failed query shows no message here and just leaves the list empty.
    if (m_host.Verbindung->select(
            QStringLiteral("select ID, Bezeichnung from K_Religion where Bezeichnung is not "
                           "null order by Bezeichnung"),
            rs))
        for (const auto &r : rs.rows) {
            auto *item = new QListWidgetItem(r.value(1).toString(), clbKonfession);
            item->setData(kSchluessel, r.value(0).toInt());
            item->setFlags(item->flags() | Qt::ItemIsUserCheckable);
            item->setCheckState(Qt::Unchecked);
        }
    db::ResultSet arten;
    if (m_host.Verbindung->select(
            QStringLiteral("select ID, Bezeichnung from K_ErzieherArt where Bezeichnung is "
                           "not null order by Bezeichnung"),
            arten))
        for (const auto &r : arten.rows)
            cbErzieherArt->addItem(r.value(1).toString(), r.value(0).toInt());
}

// Needs m_host to be set, since rights, school form and catalogues all come from it. Visibility is
// settled first, then the lists are filled and the controls reset.
void TFrm_FilterI::FormShow()
{
    // Without a Darf callback both rights count as missing, which hides the tabs that depend on
    // them.
    const bool recht11 = m_host.Darf && m_host.Darf(11);
    const bool recht21 = m_host.Darf && m_host.Darf(21);
    const TSchulForm sf = m_host.SchulForm;
    const bool bk = sf == sfBK || sf == sfSB;
    // Looks up the tab by its widget, so the calls below do not depend on the order in which the
    // tabs were added.
    auto zeigen = [this](QWidget *tab, bool an) { pcFilter->setTabVisible(pcFilter->indexOf(tab), an); };
    zeigen(tsIndividualdaten1, recht11);
    zeigen(tsIndividualdaten2, sf != sfBA);
    zeigen(tsBesondereMerkmale, sf != sfBA);
    zeigen(tsBerufskolleg, bk);
    zeigen(tsWeitereDaten, recht11);
    zeigen(tsLernabschnitt, recht21);
    cbAbschnitt->setEnabled(recht21);
    zeigen(tsKAoA, sf != sfG && sf != sfWB && sf != sfBF && m_host.KAoAZeigen);
    zeigen(tsEinwilligungen, true);
    zeigen(tsFilterBedingungen, false);
    // Criteria of hidden controls stay empty.
    const bool untereStufen = sf < sfWB || sf == sfSR || sf == sfSG || sf == sfSK || sf == sfGM || sf == sfPS;
    // The groups are found by their visible title, so renaming one where it is built means
    // changing it here too, or it no longer follows the school form. Groups with other titles are
    // left alone. The test sf < sfWB above relies on the order of the TSchulForm values.
    for (QGroupBox *gb : tsIndividualdaten2->findChildren<QGroupBox *>()) {
        if (gb->title() == QLatin1String("Vorschulentwicklung"))
            gb->setVisible(sf == sfG || sf == sfV || sf == sfS || sf == sfFW);
        else if (gb->title() == QLatin1String("Sekundarstufe I"))
            gb->setVisible(untereStufen);
    }
    // Kriterium maps a field name to its control. A name that is not in the map gives a null
    // pointer, and the step is skipped.
    if (QWidget *jva = Kriterium.value(QStringLiteral("Schueler.JVA")))
        jva->setEnabled(m_host.JVAZeigen);
    if (QWidget *ausb = Kriterium.value(QStringLiteral("Schueler.HatBerufsausbildung")))
        ausb->setEnabled(sf == sfWB || bk);
    cbLADFachklasse->setEnabled(bk);
    // A form row shows or hides with its label.
    auto zeile = [](QWidget *w, bool an) {
        // In a form layout, hiding the control alone would leave its label standing, so the whole
        // row is switched. The setVisible() below also covers controls placed in another layout.
        if (auto *f = qobject_cast<QFormLayout *>(w->parentWidget()->layout()))
            f->setRowVisible(w, an);
        w->setVisible(an);
    };
    const bool sek1 = sf == sfH || sf == sfGE || sf == sfSK || sf == sfGM || sf == sfPS;
    zeile(pnlZuweisung, sek1);
    zeile(ynPrognose, sek1);
    // The same field carries a different caption depending on the school form. The label is found
    // through the form layout, since no member points to it.
    if (QWidget *art = Kriterium.value(QStringLiteral("Schueler.LSEntlassArt")))
        if (auto *f = qobject_cast<QFormLayout *>(art->parentWidget()->layout()))
            if (auto *l = qobject_cast<QLabel *>(f->labelForField(art)))
                l->setText(sf == sfWB || bk ? QStringLiteral("Höchster allgemeinbildender Abschluss")
                                            : QStringLiteral("Art des Abschlusses"));
    if (auto *f = qobject_cast<QFormLayout *>(ynRuecktritt->parentWidget()->layout()))
        if (auto *l = qobject_cast<QLabel *>(f->labelForField(ynRuecktritt)))
            l->setText(bk ? QStringLiteral("Wechsel innerhalb der Schule")
                          : QStringLiteral("Rücktritt im Schuljahr"));
    zeile(cbLADSchwerpunkt, sf == sfR || bk);
    gbAbitur->setVisible(m_host.HatOberstufe);
    // The catalogues must be filled before the reset below, which ticks the default status entries
    // and selects the first kind of guardian; neither exists in an empty list.
    katalogeFuellen();
    weitereKatalogeFuellen();
    pcFilter->setCurrentIndex(0);
    Zuruecksetzen();
}

// These three buttons act on a tested condition, so Testen() enables them after a hit and a reset
// disables them again.
void TFrm_FilterI::knoepfeFreigeben(bool an)
{
    btnUebernehmen->setEnabled(an);
    btnSpeichern->setEnabled(an);
    btnSQLSpeichern->setEnabled(an);
}

// Returns the controls to the default criteria, which are not an empty page: certain status
// entries are ticked and "Gelöscht" stands on No. With vomBenutzer the student list goes back to
// its standard filter as well.
void TFrm_FilterI::Zuruecksetzen(bool vomBenutzer)
{
    // Covers the controls of all tabs. The switch toggles, so it may be called only for controls
    // that are negated now; otherwise it would negate the rest.
    for (QWidget *w : findChildren<QWidget *>())
        if (Negiert(w))
            NegationUmschalten(w);
    for (QLineEdit *e : {edGeburtVon, edGeburtBis, edAufnahmeVon, edAufnahmeBis, edGeburtsort, edKreis})
        e->clear();
    for (QComboBox *c : {cbGeschlecht, cbErzieherArt})
        c->setCurrentIndex(0);
    for (QSpinBox *s : {spZuzugVon, spZuzugBis, spEPJahre})
        s->setValue(0);
    for (int i = 0; i < clbKonfession->count(); ++i)
        clbKonfession->item(i)->setCheckState(Qt::Unchecked);
    // The default set depends on whether external students count as active. Entries outside it are
    // unticked explicitly, so ticks left by the user disappear.
    const QVariantList standard = selection::StandardStatusIDs(m_host.ExterneWieAktive);
    for (int i = 0; i < clbStatus->count(); ++i)
        clbStatus->item(i)->setCheckState(
            standard.contains(clbStatus->item(i)->data(kSchluessel)) ? Qt::Checked : Qt::Unchecked);
    for (TYesNoPanel *p : {ynGesperrt, ynVolljaehrig, ynKeineAuskunft, ynNeuZugewandert})
        jaNeinSetzen(p, TJaNein::Undefiniert);
    // Unlike the panels above, this one returns to a definite No, so the default criteria still
    // say something about deleted students.
    jaNeinSetzen(ynGeloescht, TJaNein::Nein);
    chbxGanzeAbfrageNegieren->setChecked(false);
    weitereZuruecksetzen();
    // The controls no longer match the condition tested last, so a new test is required.
    knoepfeFreigeben(false);
    if (vomBenutzer && m_host.StandardFilter)
        m_host.StandardFilter();
}

// True with a valid date, true with a null date for an empty edit, and false after a message for
// anything else. Callers must therefore not take true to mean that a date was given.
bool TFrm_FilterI::datumLesen(QLineEdit *edit, const QString &name, QDate &datum) const
{
    const QString text = edit->text().trimmed();
    datum = QDate();
    if (text.isEmpty())
        return true;
    // read as every date field reads it: "1.10.26" and "01102026" as well
    if (util::ParseGermanDate(text, &datum) && datum.isValid())
        return true;
    // Clears what the parser may have left behind, so a refused text never yields a date.
    datum = QDate();
    // For the input "abc" the message reads "abc" ist kein gültiges Datum (Geburtsdatum). Passing
    // both arguments in one call fills both markers in a single pass, so a "%2" typed by the user
    // stays plain text.
    util::MessageDialog(QStringLiteral("\"%1\" ist kein gültiges Datum (%2).").arg(text, name), util::mtError,
                        util::mbOK);
    return false;
}

// Collects the values without checking them or showing messages. The four dates of birth and
// admission are not set here, only their negation; Testen() adds them because reading a date can
// fail.
selection::TFilterIKriterien TFrm_FilterI::Kriterien() const
{
    selection::TFilterIKriterien k;
    k.Status = angehakt(clbStatus);
    k.StatusNegiert = Negiert(clbStatus);
    k.Geschlecht = cbGeschlecht->currentData().toInt();
    k.GeschlechtNegiert = Negiert(cbGeschlecht);
    // A date range is negated when either of its edits is.
    k.GeburtNegiert = Negiert(edGeburtVon) || Negiert(edGeburtBis);
    k.AufnahmeNegiert = Negiert(edAufnahmeVon) || Negiert(edAufnahmeBis);
    k.Konfession = angehakt(clbKonfession);
    k.KonfessionNegiert = Negiert(clbKonfession);
    k.Geburtsort = edGeburtsort->text();
    k.Kreis = edKreis->text();
    k.Geloescht = jaNein(ynGeloescht);
    k.Gesperrt = jaNein(ynGesperrt);
    k.Volljaehrig = jaNein(ynVolljaehrig);
    k.KeineAuskunft = jaNein(ynKeineAuskunft);
    k.NeuZugewandert = jaNein(ynNeuZugewandert);
    k.ZuzugVon = spZuzugVon->value();
    k.ZuzugBis = spZuzugBis->value();
    k.EPJahre = spEPJahre->value();
    // Stays an invalid value while the empty first entry is selected, which marks the criterion as
    // not chosen.
    k.ErzieherArt = cbErzieherArt->currentData();
    k.ErzieherArtNegiert = Negiert(cbErzieherArt);
    k.GanzeAbfrageNegieren = chbxGanzeAbfrageNegieren->isChecked();
    bool ok = true;
    weitereKriterienLesen(k, ok);
    return k;
}

// Returns the number of students the host found, or -1 if the test was stopped by a wrong entry,
// an empty condition or a missing callback. 0 is thus a real result: the condition ran and matched
// nobody.
int TFrm_FilterI::Testen()
{
    TakeOverPending();
    // Every date edit must hold a date or nothing.
    for (QLineEdit *e : findChildren<QLineEdit *>()) {
        QDate d;
        // Stops at the first wrong date, so the user sees one message at a time. The value in d is
        // dropped, as this pass only checks.
        if (e->property("datum").toBool() && !datumLesen(e, e->property("titel").toString(), d))
            return -1;
    }
    selection::TFilterIKriterien k = Kriterien();
    // Reads the four date edits again, this time to store them in the criteria that Kriterien()
    // left without dates.
    if (!datumLesen(edGeburtVon, QStringLiteral("Geburtsdatum"), k.GeburtVon) ||
        !datumLesen(edGeburtBis, QStringLiteral("Geburtsdatum"), k.GeburtBis) ||
        !datumLesen(edAufnahmeVon, QStringLiteral("Aufnahmedatum"), k.AufnahmeVon) ||
        !datumLesen(edAufnahmeBis, QStringLiteral("Aufnahmedatum"), k.AufnahmeBis))
        return -1;
    // This check needs the complete criteria, so it follows the collecting; the user is asked for
    // a school year and nothing is run.
    if (selection::AbschnittFehlt(k)) {
        util::MessageDialog(QStringLiteral("Bitte wählen Sie im Bereich \"Daten des aktuellen oder zuletzt "
                                           "besuchten Abschnittes \" ein Schuljahr aus"),
                            util::mtInformation, util::mbOK);
        return -1;
    }
    // A chosen home school lists the student as external: status 6 is checked too.
    if (k.Werte.contains(QStringLiteral("Schueler.ExterneSchulNr")))
        for (int i = 0; i < clbStatus->count(); ++i)
            if (clbStatus->item(i)->data(kSchluessel).toInt() == 6)
                clbStatus->item(i)->setCheckState(Qt::Checked);
    const selection::SqlBedingung b = selection::FilterIBedingung(k);
    // An empty condition never reaches the host, where it would no longer narrow the list.
    if (b.isEmpty()) {
        util::MessageDialog(QStringLiteral("Keine Filterbedingung definiert"), util::mtError, util::mbOK);
        return -1;
    }
    const QString text =
        edFilterName->text().isEmpty() ? QStringLiteral("Individueller Filter") : edFilterName->text();
    const int anzahl = m_host.Testen ? m_host.Testen(b, text) : -1;
    // With 12 students the buttons are enabled and the message names 12; with 0 or -1 they are
    // disabled and no message appears here.
    knoepfeFreigeben(anzahl > 0);
    if (anzahl > 0)
        util::MessageDialog(QStringLiteral("Test erfolgreich...%1 Schüler gefunden").arg(anzahl),
                            util::mtInformation, util::mbOK);
    return anzahl;
}

void TFrm_FilterI::SQLInDateiSpeichern()
{
    // The text to write comes from the host, so without this callback the user is not even asked
    // for a file.
    if (!m_host.ListenSQL)
        return;
    // A host callback can replace the file dialog. An empty name from either one means that the
    // user cancelled, and nothing is written.
    const QString datei =
        m_host.DateiWaehlen
            ? m_host.DateiWaehlen()
            : QFileDialog::getSaveFileName(this, QString(), QString(),
                                           QStringLiteral("SQL-Dateien (*.sql);;Text-Dateien (*.txt);;Alle "
                                                          "Dateien (*)"));
    if (datei.isEmpty())
        return;
    // Only the file name decides: a folder such as "max.muster" must not keep the extension away.
    QSaveFile f(QFileInfo(datei).suffix().isEmpty() ? datei + QStringLiteral(".sql") : datei);
    // QSaveFile writes to a temporary file and replaces the target only in commit(), so an
    // existing file survives a failed write. The steps run in this order and the first failure
    // leads to the message; without commit() nothing would be saved.
    if (!f.open(QIODevice::WriteOnly | QIODevice::Text) || f.write(m_host.ListenSQL().toUtf8()) < 0 ||
        !f.commit())
        util::MessageDialog(QStringLiteral("Die Datei \"%1\" konnte nicht geschrieben werden.").arg(datei),
                            util::mtError, util::mbOK);
}

void TFrm_FilterI::Info()
{
    util::MessageDialog(infoText(), util::mtInformation, util::mbOK);
}
