// The pages of "Filter I" beyond the first: their controls, how they fill, reset and read into
// the criteria. The conditions themselves are built in filterikriterien.cpp.

#include <QCheckBox>
#include <QComboBox>
#include <QFormLayout>
#include <QGridLayout>
#include <QGroupBox>
#include <QHBoxLayout>
#include <QHeaderView>
#include <QLabel>
#include <QLineEdit>
#include <QListWidget>
#include <QLocale>
#include <QPushButton>
#include <QRadioButton>
#include <QRegularExpressionValidator>
#include <QSpinBox>
#include <QTabWidget>
#include <QTableWidget>
#include <QToolButton>
#include <QVBoxLayout>

#include "core/db/connection.h"
#include "selection/checkcombobox.h"
#include "selection/filteri.h"
#include "ui/choicewidgets.h"

using selection::TFilterIEintrag;
using selection::TJaNein;
using selection::TKriteriumArt;

namespace {

// The same role as the first page keeps its keys in.
constexpr int kEintragSchluessel = Qt::UserRole + 1;

// Empty text and text that is no German date both give an invalid QDate, and the callers tell "no
// date" from a real one with isValid(). So "1.8.2020" gives the first of August, while "31.2.2020"
// reads as if the field were empty.
QDate datumAus(const QLineEdit *e)
{
    const QString t = e->text().trimmed();
    return t.isEmpty() ? QDate() : QLocale(QLocale::German).toDate(t, QStringLiteral("d.M.yyyy"));
}

// Three states come out of two flags. IsDefined has to be asked first, because an untouched panel
// and one set to "Nein" can both report IsChecked as false; weitereZuruecksetzen leaves exactly
// that state behind.
TJaNein jaNeinAus(const TYesNoPanel *p)
{
    if (!p->IsDefined())
        return TJaNein::Undefiniert;
    return p->IsChecked() ? TJaNein::Ja : TJaNein::Nein;
}

// The chosen key of a combo box; an editable box without a key gives its text.
QVariant wertAus(const QComboBox *c)
{
    // Index 0 is the blank entry that fuellen puts first, so it never counts as a choice. The text
    // comparison matters for editable boxes: the index can still point at an entry after the user
    // has typed over it. With "Englisch" chosen and the text changed to "Engl", the key no longer
    // fits what is shown, and the typed text is used instead.
    if (c->currentIndex() > 0 && c->currentText() == c->itemText(c->currentIndex())) {
        const QVariant k = c->currentData(kEintragSchluessel);
        // Entries added without a key under kEintragSchluessel give an invalid QVariant here. An
        // editable box then falls back to its text, a fixed one returns nothing.
        if (k.isValid())
            return k;
    }
    // Free text is trimmed, so a box holding blanks counts as empty. The invalid QVariant is the
    // common sign for "no value"; weitereKriterienLesen relies on it when it decides whether to
    // store a plain value.
    if (c->isEditable())
        return c->currentText().trimmed().isEmpty() ? QVariant() : QVariant(c->currentText().trimmed());
    return {};
}

// The take-over buttons show the arrow that their symbol font draws elsewhere.
QString uebernehmenPfeil()
{
    return QStringLiteral("\u2193");
}

// Creates the box without entries. Whether it is editable has consequences beyond typing: wertAus
// returns free text only for editable boxes, and weitereKatalogeFuellen refills the boxes in
// Kriterium that are editable and leaves fixed lists alone.
QComboBox *auswahlBox(QWidget *eltern, const QString &name, bool editierbar = false)
{
    auto *c = new QComboBox(eltern);
    c->setObjectName(name);
    c->setEditable(editierbar);
    c->setMinimumWidth(120);
    // The width comes from the 12 characters set below and not from the longest entry, so loading
    // a catalogue with long names does not stretch the column or the page. The grade choosers
    // lower both minimums afterwards, to 5 characters and 70 pixels.
    c->setSizeAdjustPolicy(QComboBox::AdjustToMinimumContentsLengthWithIcon);
    c->setMinimumContentsLength(12);
    return c;
}

// Replaces all entries and puts a blank one first. After filling, that blank is the current entry,
// so "index > 0" means "something is chosen" throughout this code. Keys go under
// kEintragSchluessel and not under Qt's default role, so they have to be fetched with
// currentData(kEintragSchluessel); a plain currentData() finds nothing. Clearing and refilling
// emits the change signals, which connected handlers react to.
void fuellen(QComboBox *c, const QList<TFilterIEintrag> &eintraege)
{
    c->clear();
    c->addItem(QString());
    for (const TFilterIEintrag &e : eintraege) {
        c->addItem(e.text);
        c->setItemData(c->count() - 1, e.schluessel, kEintragSchluessel);
    }
}

// A check list needs no blank row, since "nothing chosen" is simply "nothing ticked". Positions
// therefore start with the first real entry, which weitereKriterienLesen uses when it asks
// ccVersetzungsvermerk for entry 0. Refilling replaces the entries together with their ticks.
void fuellen(TCheckComboBox *c, const QList<TFilterIEintrag> &eintraege)
{
    c->leeren();
    for (const TFilterIEintrag &e : eintraege)
        c->addEintrag(e.text, e.schluessel);
}

QLineEdit *datumFeld(QWidget *eltern, const QString &name)
{
    auto *e = new QLineEdit(eltern);
    e->setObjectName(name);
    e->setPlaceholderText(QStringLiteral("TT.MM.JJJJ"));
    e->setProperty("datum", true);
    e->setMinimumWidth(88);
    e->setMaximumWidth(100);
    return e;
}

// The value 0 stands for "not set", and the reading code treats it that way by testing for values
// above 0. A user can therefore leave one end of a range open, but cannot enter 0 as a limit of
// its own.
QSpinBox *zahlFeld(QWidget *eltern, const QString &name, int max)
{
    auto *s = new QSpinBox(eltern);
    s->setObjectName(name);
    s->setRange(0, max);
    // At the minimum the field shows this text in place of "0". It has to be a space, because Qt
    // switches the special text off when it is given an empty string, and the field would then
    // show a 0 that looks like a real limit.
    s->setSpecialValueText(QStringLiteral(" "));
    return s;
}

// Sets two fields side by side with "bis" between them. The returned layout has no owner yet; the
// caller hands it to a form row, which takes it over. The trailing stretch keeps both fields at
// the left when the row is wider than they are.
QHBoxLayout *paar(QWidget *a, QWidget *b, QWidget *eltern)
{
    auto *z = new QHBoxLayout;
    z->addWidget(a);
    z->addWidget(new QLabel(QStringLiteral("bis"), eltern));
    z->addWidget(b);
    z->addStretch();
    return z;
}

TYesNoPanel *jaNeinFeld(QWidget *eltern, const QString &name)
{
    auto *p = new TYesNoPanel(eltern);
    p->setObjectName(name);
    p->setMinimumWidth(150);
    return p;
}

// Only the object name loses its dots: "Schueler.BKAZVO" becomes "Schueler_BKAZVO". The Kriterium
// map keeps the dotted key, so a lookup there must use the original spelling. The second field of
// a pair likewise has two forms, "_bis" in its object name and "|bis" in its map key.
QString feldName(const char *schluessel)
{
    QString n = QString::fromLatin1(schluessel);
    n.replace(u'.', u'_');
    return n;
}

} // namespace

// Creates a page, stores it in the member passed by reference and appends it to pcFilter, so the
// order of the calls is the order of the tabs. The returned grid is aligned to the top, which
// keeps short pages from spreading over the full height.
QGridLayout *TFrm_FilterI::seite(QWidget *&tab, const char *name, const QString &titel)
{
    tab = new QWidget(pcFilter);
    tab->setObjectName(QString::fromLatin1(name));
    pcFilter->addTab(tab, titel);
    auto *raster = new QGridLayout(tab);
    raster->setAlignment(Qt::AlignTop);
    return raster;
}

// Builds all controls once, and has to run before the methods that fill, reset or read them, since
// those use the member pointers directly. The first page must already exist with its layout.
// Controls that follow from the criteria table land in Kriterium under their key; the others are
// held in members. Signal connections and the marking for negation come after the controls they
// refer to.
void TFrm_FilterI::seitenAufbauen()
{
    QHash<QString, QGridLayout *> seiten;
    // The key must equal the page name used in the criteria table, because gruppe looks the grid
    // up by that name. If the first page had another kind of layout, the cast would give null and
    // no new group could be placed there.
    seiten.insert(QStringLiteral("tsIndividualdaten1"),
                  qobject_cast<QGridLayout *>(tsIndividualdaten1->layout()));
    seiten.insert(QStringLiteral("tsIndividualdaten2"),
                  seite(tsIndividualdaten2, "tsIndividualdaten2", QStringLiteral("Individualdaten II")));
    // This grid is kept in a local variable and not entered in seiten, as are those of the
    // section, KAoA and consent pages. Their content is laid out by hand further down. A table row
    // that named one of these pages would find no grid in gruppe and would get no control.
    QGridLayout *rBM =
        seite(tsBesondereMerkmale, "tsBesondereMerkmale", QStringLiteral("Besondere Merkmale"));
    seiten.insert(QStringLiteral("tsBerufskolleg"),
                  seite(tsBerufskolleg, "tsBerufskolleg", QStringLiteral("Berufskolleg")));
    seiten.insert(QStringLiteral("tsWeitereDaten"),
                  seite(tsWeitereDaten, "tsWeitereDaten", QStringLiteral("Weitere Daten")));
    QGridLayout *rLA =
        seite(tsLernabschnitt, "tsLernabschnitt", QStringLiteral("Lernabschnitt / Leistungsdaten"));
    QGridLayout *rKA = seite(tsKAoA, "tsKAoA", QStringLiteral("KAoA"));
    QGridLayout *rEW = seite(tsEinwilligungen, "tsEinwilligungen", QStringLiteral("Einwilligungen"));
    seite(tsFilterBedingungen, "tsFilterBedingungen", QStringLiteral("Filter-Bedingungen"));
    pcFilter->setTabVisible(pcFilter->indexOf(tsFilterBedingungen), false);

    // The plain criteria, grouped as the table places them; the first page has its own controls.
    QHash<QString, QFormLayout *> gruppen;
    // Counts the groups already placed on each page. The count serves as the running number that
    // decides the column of the next group, and it starts at 0 for a page not yet listed.
    QHash<QString, int> gruppenJeSeite;
    // Groups stack in two columns, so a group hidden for the school form leaves no gap and a page
    // fits beside the student list on the smallest office screen.
    constexpr int kSpalten = 2;
    QHash<QGridLayout *, QList<QVBoxLayout *>> stapel;
    // Places group number n in column n % 2, so 0, 1, 2 go left, right, left. On the first page
    // the group goes straight into the existing grid: number 6 lands in row 3, column 0, and
    // number 7 in row 3, column 1. On other pages it is stacked in a column layout of its own, so
    // groups of different height do not leave holes.
    auto ablegen = [&](QGridLayout *raster, QWidget *gb, int n) {
        if (raster == qobject_cast<QGridLayout *>(tsIndividualdaten1->layout())) {
            raster->addWidget(gb, n / kSpalten, n % kSpalten, Qt::AlignTop);
            return;
        }
        // The two column layouts are made when the first group arrives on a page. The reference
        // points into the hash and is used within this call only; inserting another page could
        // move the entry, so it must not be kept.
        QList<QVBoxLayout *> &sp = stapel[raster];
        if (sp.isEmpty())
            for (int i = 0; i < kSpalten; ++i) {
                auto *v = new QVBoxLayout;
                // The stretch at the end of each column takes up the spare height and pushes the
                // groups together at the top.
                v->addStretch(1);
                raster->addLayout(v, 0, i);
                raster->setColumnStretch(i, 1);
                sp << v;
            }
        // Inserts in front of the stretch, which must remain the last item. A fresh column has a
        // count of 1, so its first group goes to position 0, the next to position 1, and so on.
        sp[n % kSpalten]->insertWidget(sp[n % kSpalten]->count() - 1, gb);
    };
    // The first page's groups take their further criteria; new ones go below them.
    gruppenJeSeite.insert(QStringLiteral("tsIndividualdaten1"), 6);
    for (QGroupBox *gb : tsIndividualdaten1->findChildren<QGroupBox *>()) {
        QFormLayout *f = qobject_cast<QFormLayout *>(gb->layout());
        // A group with a form layout is used as it is. One with a box layout gets an empty form
        // appended below its own controls. A group with another layout is left out of the map, and
        // a table row with its title would then open a new group box.
        if (!f)
            if (auto *box = qobject_cast<QBoxLayout *>(gb->layout())) {
                f = new QFormLayout;
                box->addLayout(f);
            }
        // The key joins page and visible title, just as gruppe builds it. The match rests on
        // identical text: if a title changes here but not in the table, the criteria no longer
        // join the existing group but get a second box.
        if (f)
            gruppen.insert(QStringLiteral("tsIndividualdaten1|") + gb->title(), f);
    }
    // Criteria the first page shows with its own controls.
    static const QSet<QString> eigeneSeite1{QStringLiteral("Status"),
                                            QStringLiteral("Geschlecht"),
                                            QStringLiteral("Schueler.Geburtsdatum"),
                                            QStringLiteral("Schueler.Aufnahmedatum"),
                                            QStringLiteral("Schueler.Religion_ID"),
                                            QStringLiteral("Geburtsort"),
                                            QStringLiteral("Kreis"),
                                            QStringLiteral("Schueler.Geloescht"),
                                            QStringLiteral("Schueler.Gesperrt"),
                                            QStringLiteral("Schueler.Volljaehrig"),
                                            QStringLiteral("Schueler.KeineAuskunft"),
                                            QStringLiteral("Schueler.NeuZugewandert"),
                                            QStringLiteral("Schueler.JahrZuzug"),
                                            QStringLiteral("Schueler.EPJahre")};
    // Returns the form for a page and group title, creating the group box at the first request.
    // Table rows with the same page and title share one box even when they do not follow each
    // other, and the boxes appear in the order of first mention. A page missing from seiten gives
    // null, and the caller then leaves the criterion out.
    auto gruppe = [&](const char *seiteName, const char *titel) -> QFormLayout * {
        const QString key = QLatin1String(seiteName) + u'|' + QString::fromUtf8(titel);
        if (QFormLayout *f = gruppen.value(key))
            return f;
        QGridLayout *raster = seiten.value(QLatin1String(seiteName));
        if (!raster)
            return nullptr;
        QWidget *tab = raster->parentWidget();
        auto *gb = new QGroupBox(QString::fromUtf8(titel), tab);
        auto *f = new QFormLayout(gb);
        f->setLabelAlignment(Qt::AlignRight);
        // Takes the current number and raises the count in one step. For the page "tsWeitereDaten"
        // the final count is needed again below, where the fixed groups continue the numbering.
        const int n = gruppenJeSeite[QLatin1String(seiteName)]++;
        ablegen(raster, gb, n);
        gruppen.insert(key, f);
        return f;
    };
    // Turns each table row into a label and a control. The entry made in Kriterium is what later
    // drives filling and reading, so a criterion of a standard kind needs a table row and no
    // further code here.
    for (const selection::TKriteriumDef &d : selection::FilterIKriterienTabelle()) {
        if (eigeneSeite1.contains(QLatin1String(d.schluessel)))
            continue;
        QFormLayout *f = gruppe(d.seite, d.gruppe);
        if (!f)
            continue;
        // For a form that is nested in a box layout, parentWidget() climbs to the widget that
        // carries the outer layout. The new control therefore gets the group box as its parent in
        // both cases.
        QWidget *gb = f->parentWidget();
        const QString name = feldName(d.schluessel);
        const QString titel = QString::fromUtf8(d.titel);
        const QString key = QLatin1String(d.schluessel);
        // The kind decides the class of the control, and weitereKriterienLesen casts back to that
        // class, mostly with static_cast and without a check. Changing a control type in one of
        // the two places requires the same change in the other.
        switch (d.art) {
        case TKriteriumArt::Liste: {
            auto *c = new TCheckComboBox(gb);
            c->setObjectName(name);
            c->setMinimumWidth(140);
            f->addRow(titel, c);
            Kriterium.insert(key, c);
            break;
        }
        case TKriteriumArt::Datum: {
            // Both ends are separate fields under related keys. The title is attached to each as a
            // property, so that either field can name its criterion without the label beside it.
            QLineEdit *von = datumFeld(gb, name), *bis = datumFeld(gb, name + QStringLiteral("_bis"));
            von->setProperty("titel", titel);
            bis->setProperty("titel", titel);
            f->addRow(titel, paar(von, bis, gb));
            Kriterium.insert(key, von);
            Kriterium.insert(key + QStringLiteral("|bis"), bis);
            break;
        }
        case TKriteriumArt::JaNein:
        case TKriteriumArt::Vorhanden: {
            TYesNoPanel *p = jaNeinFeld(gb, name);
            f->addRow(titel, p);
            Kriterium.insert(key, p);
            break;
        }
        case TKriteriumArt::Wert: {
            // Editable, so the user may enter a value the catalogue does not contain. Being
            // editable also marks the box for weitereKatalogeFuellen, which loads its entries by
            // the criterion's key.
            QComboBox *c = auswahlBox(gb, name, true);
            f->addRow(titel, c);
            Kriterium.insert(key, c);
            break;
        }
        case TKriteriumArt::Bereich: {
            QSpinBox *von = zahlFeld(gb, name, 2100),
                     *bis = zahlFeld(gb, name + QStringLiteral("_bis"), 2100);
            f->addRow(titel, paar(von, bis, gb));
            Kriterium.insert(key, von);
            Kriterium.insert(key + QStringLiteral("|bis"), bis);
            break;
        }
        case TKriteriumArt::Auswahl: {
            QComboBox *c = auswahlBox(gb, name);
            // These entries carry no key and are read by position: blank, "Ja" and "Nein" become
            // -1, 0 and 1. Their order is therefore part of the meaning. The box is not editable,
            // which keeps the catalogue loading from replacing them.
            c->addItems({QString(), QStringLiteral("Ja"), QStringLiteral("Nein")});
            f->addRow(titel, c);
            Kriterium.insert(key, c);
            break;
        }
        case TKriteriumArt::Eigen: {
            // Criteria of this kind have controls with a member each and are not entered in
            // Kriterium. Filling and reading address them by member name, so a new key here also
            // needs its own lines in weitereKatalogeFuellen and weitereKriterienLesen.
            if (key == QLatin1String("Ort")) {
                ccOrt = new TCheckComboBox(gb);
                ccOrt->setObjectName(QStringLiteral("ccOrt"));
                ccOrt->setMinimumWidth(140);
                f->addRow(titel, ccOrt);
            } else if (key == QLatin1String("Teilstandort")) {
                cbTeilstandort = auswahlBox(gb, QStringLiteral("cbTeilstandort"));
                f->addRow(titel, cbTeilstandort);
            } else if (key == QLatin1String("Foerderschwerpunkt")) {
                cbFoerderschwerpunkt = auswahlBox(gb, QStringLiteral("cbFoerderschwerpunkt"));
                cbFoerderschwerpunkt2 = auswahlBox(gb, QStringLiteral("cbFoerderschwerpunkt2"));
                chbxFoerderIgnorieren = new QCheckBox(
                    QStringLiteral("Konkrete Zuordnung zu Haupt- oder weiterem Förderschwerpunkt ignorieren"),
                    gb);
                chbxFoerderIgnorieren->setObjectName(QStringLiteral("chbxFoerderIgnorieren"));
                f->addRow(QStringLiteral("Hauptförderschwerpunkt"), cbFoerderschwerpunkt);
                f->addRow(QStringLiteral("Weiterer Förderschwerpunkt"), cbFoerderschwerpunkt2);
                f->addRow(chbxFoerderIgnorieren);
            } else if (key == QLatin1String("Versetzung")) {
                cbLSVersetzung = auswahlBox(gb, QStringLiteral("cbLSVersetzung"), true);
                f->addRow(titel, cbLSVersetzung);
            }
            break;
        }
        }
    }
    // Months of credited time: a pick list; the course length takes digits only.
    if (auto *c = qobject_cast<QComboBox *>(Kriterium.value(QStringLiteral("Schueler.BKAZVO")))) {
        // Turning editing off also takes the box out of the catalogue loading, which would
        // otherwise overwrite this list. The empty first entry keeps index 0 as "nothing chosen";
        // "0" sits at index 1 and is a real choice with its own key.
        c->setEditable(false);
        for (const char *m : {"", "0", "6", "12", "18"}) {
            c->addItem(QString::fromLatin1(m));
            c->setItemData(c->count() - 1, QString::fromLatin1(m), kEintragSchluessel);
        }
    }
    // The pattern accepts up to three digits and also the empty field, so "36" passes and "36a"
    // does not. A combo box takes a validator only while it is editable, as it belongs to the line
    // edit inside.
    if (auto *c = qobject_cast<QComboBox *>(Kriterium.value(QStringLiteral("Schueler.DauerBildungsgang"))))
        c->setValidator(new QRegularExpressionValidator(QRegularExpression(QStringLiteral("\\d{0,3}")), c));

    // Remarks, language sequence and further addresses on "Weitere Daten".
    QGridLayout *rWD = seiten.value(QStringLiteral("tsWeitereDaten"));
    // Read after the table loop, when all groups from the table are in place. The three fixed
    // groups take the next numbers: with three groups already there, they get 3, 4 and 5 and so go
    // right, left, right.
    const int nWD = gruppenJeSeite.value(QStringLiteral("tsWeitereDaten"));
    auto *gbVermerke = new QGroupBox(QStringLiteral("Vermerke"), tsWeitereDaten);
    auto *fv = new QFormLayout(gbVermerke);
    cbVermerkart = auswahlBox(gbVermerke, QStringLiteral("cbVermerkart"));
    btnVermerkUebernehmen = new QPushButton(uebernehmenPfeil(), gbVermerke);
    btnVermerkUebernehmen->setObjectName(QStringLiteral("btnVermerkUebernehmen"));
    btnVermerkUebernehmen->setToolTip(QStringLiteral("In Auswahlliste übernehmen"));
    btnVermerkUebernehmen->setFixedWidth(28);
    auto *zv = new QHBoxLayout;
    zv->addWidget(cbVermerkart, 1);
    zv->addWidget(btnVermerkUebernehmen);
    fv->addRow(QStringLiteral("Vermerkart"), zv);
    lbVermerkarten = new QListWidget(gbVermerke);
    lbVermerkarten->setObjectName(QStringLiteral("lbVermerkarten"));
    lbVermerkarten->setMaximumHeight(60);
    fv->addRow(QString(), lbVermerkarten);
    gbVermerkBeziehung = new QGroupBox(QStringLiteral("Beziehung"), gbVermerke);
    auto *zb = new QHBoxLayout(gbVermerkBeziehung);
    rbVermerkUnd = new QRadioButton(QStringLiteral("UND"), gbVermerkBeziehung);
    rbVermerkOder = new QRadioButton(QStringLiteral("ODER"), gbVermerkBeziehung);
    rbVermerkUnd->setObjectName(QStringLiteral("rbVermerkUnd"));
    rbVermerkOder->setObjectName(QStringLiteral("rbVermerkOder"));
    zb->addWidget(rbVermerkUnd);
    zb->addWidget(rbVermerkOder);
    gbVermerkBeziehung->hide();
    fv->addRow(QString(), gbVermerkBeziehung);
    edVermerkText = new QLineEdit(gbVermerke);
    edVermerkText->setObjectName(QStringLiteral("edVermerkText"));
    fv->addRow(QStringLiteral("Teil des Vermerk-Textes"), edVermerkText);
    edVermerkVon = datumFeld(gbVermerke, QStringLiteral("edVermerkVon"));
    edVermerkBis = datumFeld(gbVermerke, QStringLiteral("edVermerkBis"));
    edVermerkVon->setProperty("titel", QStringLiteral("Vermerkdatum"));
    edVermerkBis->setProperty("titel", QStringLiteral("Vermerkdatum"));
    fv->addRow(QStringLiteral("Von Vermerkdatum"), paar(edVermerkVon, edVermerkBis, gbVermerke));
    ablegen(rWD, gbVermerke, nWD);
    connect(btnVermerkUebernehmen, &QPushButton::clicked, this, [this] {
        // Index 0 is the blank entry and -1 an empty box; neither gives a list entry.
        if (cbVermerkart->currentIndex() <= 0)
            return;
        const QString text = cbVermerkart->currentText();
        // The chooser keeps its entry after the take-over, and TakeOverPending clicks this button
        // again for whatever is still chosen. Without the check for an equal text the same kind
        // would then be listed twice.
        if (!lbVermerkarten->findItems(text, Qt::MatchExactly).isEmpty())
            return;
        auto *item = new QListWidgetItem(text, lbVermerkarten);
        // The key travels with the text, because weitereKriterienLesen collects the keys from the
        // list and ignores the visible names.
        item->setData(kEintragSchluessel, cbVermerkart->currentData(kEintragSchluessel));
    });
    // Two filters are needed because Qt delivers mouse events of an item view to its viewport,
    // while key events go to the list itself.
    lbVermerkarten->viewport()->installEventFilter(this);
    lbVermerkarten->installEventFilter(this);

    auto *gbSprache = new QGroupBox(QStringLiteral("Sprachenfolge"), tsWeitereDaten);
    auto *fs = new QFormLayout(gbSprache);
    cbSprache = auswahlBox(gbSprache, QStringLiteral("cbSprache"), true);
    fs->addRow(QStringLiteral("Sprache"), cbSprache);
    cbReihenfolge = auswahlBox(gbSprache, QStringLiteral("cbReihenfolge"));
    // Unlike the catalogue boxes, this one stores its numbers under Qt's default role, with 0 for
    // the blank entry. It is read with a plain currentData(); wertAus looks under the other role
    // and would find no value.
    cbReihenfolge->addItem(QString(), 0);
    for (int i = 1; i <= 5; ++i)
        cbReihenfolge->addItem(QStringLiteral("%1. Fremdsprache").arg(i), i);
    fs->addRow(QStringLiteral("Reihenfolge"), cbReihenfolge);
    cbSprVon = auswahlBox(gbSprache, QStringLiteral("cbSprVon"));
    cbSprBis = auswahlBox(gbSprache, QStringLiteral("cbSprBis"));
    fs->addRow(QStringLiteral("Von Jahrg."), cbSprVon);
    fs->addRow(QStringLiteral("Bis Jahrg."), cbSprBis);
    ablegen(rWD, gbSprache, nWD + 1);

    auto *gbAdressen = new QGroupBox(QStringLiteral("Weitere Adressen"), tsWeitereDaten);
    auto *fa = new QFormLayout(gbAdressen);
    cbAdresse = auswahlBox(gbAdressen, QStringLiteral("cbAdresse"));
    cbVertragsart = auswahlBox(gbAdressen, QStringLiteral("cbVertragsart"));
    cbBetreuungslehrer = auswahlBox(gbAdressen, QStringLiteral("cbBetreuungslehrer"));
    fa->addRow(QStringLiteral("Name"), cbAdresse);
    fa->addRow(QStringLiteral("Beschäftigungsart"), cbVertragsart);
    fa->addRow(QStringLiteral("betreuende Lehrkraft"), cbBetreuungslehrer);
    ablegen(rWD, gbAdressen, nWD + 2);

    // Section data.
    auto *gbAbschnitt = new QGroupBox(QStringLiteral("Lernabschnitt"), tsLernabschnitt);
    auto *fl = new QFormLayout(gbAbschnitt);
    cbAbschnitt = auswahlBox(gbAbschnitt, QStringLiteral("cbAbschnitt"));
    fl->addRow(QStringLiteral("Zu betrachtender Abschnitt"), cbAbschnitt);
    // Takes the member pointer by reference, so the call both creates the control and assigns the
    // member. It adds rows to the form fl, hence the order of the calls is the order on the page.
    auto check = [&](TCheckComboBox *&c, const char *name, const QString &titel) {
        c = new TCheckComboBox(gbAbschnitt);
        c->setObjectName(QString::fromLatin1(name));
        c->setMinimumWidth(140);
        fl->addRow(titel, c);
    };
    check(ccLADJahrgang, "ccLADJahrgang", QStringLiteral("Jahrgang"));
    check(ccLADKlasse, "ccLADKlasse", QStringLiteral("Klasse"));
    check(ccVersetzungsvermerk, "ccVersetzungsvermerk", QStringLiteral("Versetzungs-Vermerk"));
    cbLADFachklasse = auswahlBox(gbAbschnitt, QStringLiteral("cbLADFachklasse"));
    fl->addRow(QStringLiteral("Fachklasse"), cbLADFachklasse);
    // Label, subject and course type sit in a widget of their own so that they can be hidden
    // together. Whether this panel is hidden is more than a matter of display:
    // weitereKriterienLesen derives MitZuweisung from it.
    pnlZuweisung = new QWidget(gbAbschnitt);
    auto *zz = new QHBoxLayout(pnlZuweisung);
    zz->setContentsMargins(0, 0, 0, 0);
    cbZuweisungFach = auswahlBox(pnlZuweisung, QStringLiteral("cbZuweisungFach"));
    cbZuweisungKursart = auswahlBox(pnlZuweisung, QStringLiteral("cbZuweisungKursart"));
    cbZuweisungKursart->addItem(QString());
    cbZuweisungKursart->addItem(QStringLiteral("G-Kurs"), QStringLiteral("G"));
    cbZuweisungKursart->addItem(QStringLiteral("E-Kurs"), QStringLiteral("E"));
    // The letters are needed under kEintragSchluessel as well, because the reading code asks for
    // that role, while addItem stored them under the default one. The positions 1 and 2 hold only
    // because the blank entry was added first.
    cbZuweisungKursart->setItemData(1, QStringLiteral("G"), kEintragSchluessel);
    cbZuweisungKursart->setItemData(2, QStringLiteral("E"), kEintragSchluessel);
    zz->addWidget(cbZuweisungFach);
    zz->addWidget(new QLabel(QStringLiteral("Kursart"), pnlZuweisung));
    zz->addWidget(cbZuweisungKursart);
    fl->addRow(QStringLiteral("Zuweisung Fach"), pnlZuweisung);
    // Creates both ends of a range of hours and puts them in one row. As with the other number
    // fields, 0 at either end stands for "not set".
    auto spanne = [&](QSpinBox *&a, QSpinBox *&z, const char *n1, const char *n2, const QString &titel) {
        a = zahlFeld(gbAbschnitt, QString::fromLatin1(n1), 100000);
        z = zahlFeld(gbAbschnitt, QString::fromLatin1(n2), 100000);
        fl->addRow(titel, paar(a, z, gbAbschnitt));
    };
    spanne(spFehlVon, spFehlBis, "spFehlVon", "spFehlBis", QStringLiteral("Gesamt-Fehlstunden von"));
    spanne(spFehlUVon, spFehlUBis, "spFehlUVon", "spFehlUBis", QStringLiteral("Unentsch. Fehlstunden von"));
    spanne(spAbwVon, spAbwBis, "spAbwVon", "spAbwBis",
           QStringLiteral("Abweichungen zu max. erlaubten Fehlstd. von"));
    cbAbschlussart = auswahlBox(gbAbschnitt, QStringLiteral("cbAbschlussart"));
    cbAbschlussart->addItem(QString());
    for (const QString &t :
         {QStringLiteral("Jahrgang ohne Abschluss"), QStringLiteral("mit Abschluss"),
          QStringLiteral("ohne Abschluss"), QStringLiteral("ohne Abschluss mit Nachprüfung")})
        cbAbschlussart->addItem(t);
    // Numbers the four kinds from 0: "Jahrgang ohne Abschluss" at index 1 gets 0, "mit Abschluss"
    // at index 2 gets 1, and the last one gets 3. The reading code computes the same number from
    // the position, so inserting or sorting entries would change what an existing choice means.
    for (int i = 1; i <= 4; ++i)
        cbAbschlussart->setItemData(i, i - 1, kEintragSchluessel);
    fl->addRow(QStringLiteral("Abschlussart"), cbAbschlussart);
    cbAbschluss = auswahlBox(gbAbschnitt, QStringLiteral("cbAbschluss"), true);
    fl->addRow(QStringLiteral("Abschluss"), cbAbschluss);
    cbZeugnisart = auswahlBox(gbAbschnitt, QStringLiteral("cbZeugnisart"));
    fl->addRow(QStringLiteral("Zeugnisart"), cbZeugnisart);
    cbLADSchwerpunkt = auswahlBox(gbAbschnitt, QStringLiteral("cbLADSchwerpunkt"));
    fl->addRow(QStringLiteral("Schwerpunkt"), cbLADSchwerpunkt);
    // Spans two rows, so the long section group stands beside the features and the "Abitur" group
    // on the right. The grades follow in row 2 across both columns.
    rLA->addWidget(gbAbschnitt, 0, 0, 2, 1, Qt::AlignTop);

    auto *gbMerkmaleLA = new QGroupBox(QStringLiteral("Merkmale des Abschnitts"), tsLernabschnitt);
    auto *fm = new QFormLayout(gbMerkmaleLA);
    auto jn = [&](TYesNoPanel *&p, const char *name, const QString &titel, const QString &hinweis = {}) {
        p = jaNeinFeld(gbMerkmaleLA, QString::fromLatin1(name));
        p->setToolTip(hinweis);
        fm->addRow(titel, p);
    };
    jn(ynMahnung, "ynMahnung", QStringLiteral("Mahnung"));
    jn(ynNachpruefung, "ynNachpruefung", QStringLiteral("Nachprüfung"));
    jn(ynOhneLeistungsdaten, "ynOhneLeistungsdaten", QStringLiteral("Ohne Leistungsdaten"));
    jn(ynWiederholung, "ynWiederholung", QStringLiteral("Wiederholung"));
    jn(ynRuecktritt, "ynRuecktritt", QStringLiteral("Rücktritt im Schuljahr"));
    jn(ynZeugnisBem, "ynZeugnisBem", QStringLiteral("Zeugnisbem.  vorh."));
    jn(ynAUE, "ynAUE", QStringLiteral("AUE vorh."), QStringLiteral("außerunterrichtliches Engagement"));
    jn(ynASV, "ynASV", QStringLiteral("ASV vorh."), QStringLiteral("Arbeits- und Sozialverhalten"));
    jn(ynPrognose, "ynPrognose", QStringLiteral("Abschluss ist Prognose"));
    jn(ynMeldungBAN, "ynMeldungBAN", QStringLiteral("Meldung BAN"));
    jn(ynFoerdermassnahme, "ynFoerdermassnahme", QStringLiteral("Fördermaßnahme vorh."));
    rLA->addWidget(gbMerkmaleLA, 0, 1, Qt::AlignTop);

    gbAbitur = new QGroupBox(QStringLiteral("Abitur"), tsLernabschnitt);
    auto *fab = new QFormLayout(gbAbitur);
    cbAbiZulassung = auswahlBox(gbAbitur, QStringLiteral("cbAbiZulassung"));
    // Read by position minus one: blank is -1, "Ja" 0, "Nein" 1 and the last entry 2. The same
    // holds for the box below, so the order of both lists must stay as it is.
    cbAbiZulassung->addItems(
        {QString(), QStringLiteral("Ja"), QStringLiteral("Nein"), QStringLiteral("Unbest.")});
    cbAbiBestanden = auswahlBox(gbAbitur, QStringLiteral("cbAbiBestanden"));
    cbAbiBestanden->addItems(
        {QString(), QStringLiteral("Ja"), QStringLiteral("Nein"), QStringLiteral("Unbestimmt")});
    ynAbiMuendlich = jaNeinFeld(gbAbitur, QStringLiteral("ynAbiMuendlich"));
    fab->addRow(QStringLiteral("Abiturzulassung"), cbAbiZulassung);
    fab->addRow(QStringLiteral("Prüfung bestanden"), cbAbiBestanden);
    fab->addRow(QStringLiteral("Mündliche Prüfungen angesetzt"), ynAbiMuendlich);
    rLA->addWidget(gbAbitur, 1, 1, Qt::AlignTop);

    auto *gbNoten = new QGroupBox(QStringLiteral("Fächer und Noten"), tsLernabschnitt);
    auto *ln = new QGridLayout(gbNoten);
    const QStringList spalten{QStringLiteral("Fach"),     QStringLiteral("Kursart"),
                              QStringLiteral("Kurs"),     QStringLiteral("Lehrkraft"),
                              QStringLiteral("von Note"), QStringLiteral("bis Note")};
    // Headers, member addresses and object names run in parallel and have to keep the same order.
    // The order is also that of the table columns: NotenZeileUebernehmen writes them from an
    // equally ordered array, and weitereKriterienLesen reads them by number. Of the six boxes only
    // the second, the course type, accepts free text.
    QComboBox **choosers[] = {&cbNoteFach,   &cbNoteKursart, &cbNoteKurs,
                              &cbNoteLehrer, &cbNoteVon,     &cbNoteBis};
    const char *namen[] = {"cbNoteFach",   "cbNoteKursart", "cbNoteKurs",
                           "cbNoteLehrer", "cbNoteVon",     "cbNoteBis"};
    for (int i = 0; i < 6; ++i) {
        ln->addWidget(new QLabel(spalten[i], gbNoten), 0, i);
        *choosers[i] = auswahlBox(gbNoten, QString::fromLatin1(namen[i]), i == 1);
        (*choosers[i])->setMinimumContentsLength(5);
        (*choosers[i])->setMinimumWidth(70);
        ln->addWidget(*choosers[i], 1, i);
    }
    btnNoteUebernehmen = new QPushButton(uebernehmenPfeil(), gbNoten);
    btnNoteUebernehmen->setObjectName(QStringLiteral("btnNoteUebernehmen"));
    btnNoteUebernehmen->setToolTip(QStringLiteral("In ABGangsliste übernehmen"));
    btnNoteUebernehmen->setFixedWidth(28);
    ln->addWidget(btnNoteUebernehmen, 1, 6);
    grdFaecher = new QTableWidget(0, 6, gbNoten);
    grdFaecher->setObjectName(QStringLiteral("grdFaecher"));
    grdFaecher->setHorizontalHeaderLabels(spalten);
    grdFaecher->verticalHeader()->hide();
    grdFaecher->setEditTriggers(QAbstractItemView::NoEditTriggers);
    // A click marks the whole row, which shows what "Eintrag löschen" will remove.
    grdFaecher->setSelectionBehavior(QAbstractItemView::SelectRows);
    grdFaecher->setMinimumHeight(90);
    grdFaecher->horizontalHeader()->setSectionResizeMode(QHeaderView::Stretch);
    // Seven columns wide, because the take-over button stands in a seventh column beside the six
    // choosers.
    ln->addWidget(grdFaecher, 2, 0, 1, 7);
    ln->setRowStretch(2, 1);
    btnNoteLoeschen = new QPushButton(QStringLiteral("Eintrag löschen"), gbNoten);
    btnNoteLoeschen->setObjectName(QStringLiteral("btnNoteLoeschen"));
    auto *gbBeziehung = new QGroupBox(QStringLiteral("Beziehung verwenden"), gbNoten);
    auto *lbz = new QHBoxLayout(gbBeziehung);
    rbNotenUnd = new QRadioButton(QStringLiteral("UND"), gbBeziehung);
    rbNotenOder = new QRadioButton(QStringLiteral("ODER"), gbBeziehung);
    rbNotenUnd->setObjectName(QStringLiteral("rbNotenUnd"));
    rbNotenOder->setObjectName(QStringLiteral("rbNotenOder"));
    lbz->addWidget(rbNotenUnd);
    lbz->addWidget(rbNotenOder);
    chbxNotenNegieren = new QCheckBox(QStringLiteral("Negieren (nur bei einem Fach möglich)"), gbNoten);
    chbxNotenNegieren->setObjectName(QStringLiteral("chbxNotenNegieren"));
    ln->addWidget(btnNoteLoeschen, 3, 0, 1, 2);
    ln->addWidget(gbBeziehung, 3, 2, 1, 2);
    ln->addWidget(chbxNotenNegieren, 3, 4, 1, 3);
    rLA->addWidget(gbNoten, 2, 0, 1, 2);
    connect(btnNoteUebernehmen, &QPushButton::clicked, this, [this] { NotenZeileUebernehmen(); });
    connect(btnNoteLoeschen, &QPushButton::clicked, this, [this] {
        // With no row selected currentRow() is -1 and nothing is removed. Negation is switched off
        // in either case, because it applies to the row it was set for.
        if (grdFaecher->currentRow() >= 0)
            grdFaecher->removeRow(grdFaecher->currentRow());
        chbxNotenNegieren->setChecked(false);
    });
    // Negation holds for exactly one row, and then with "UND".
    connect(chbxNotenNegieren, &QCheckBox::toggled, this, [this](bool an) {
        // Unchecking the box from within this handler emits the signal again with false, and this
        // return ends that second call at once.
        if (!an)
            return;
        // With zero or several rows the tick is taken back immediately. With one row "UND" is
        // selected, which unchecks "ODER"; the handler of "ODER" then runs with false and does
        // nothing, so the two handlers do not chase each other. Adding or deleting a row clears
        // the tick too, and so the rule survives later changes to the table.
        if (grdFaecher->rowCount() != 1)
            chbxNotenNegieren->setChecked(false);
        else
            rbNotenUnd->setChecked(true);
    });
    connect(rbNotenOder, &QRadioButton::toggled, this, [this](bool an) {
        if (an)
            chbxNotenNegieren->setChecked(false);
    });
    // Classes and courses belong to a section, so both lists are loaded anew for each choice, and
    // ticks made in the old class list go with it. The signal also comes while cbAbschnitt itself
    // is being filled or reset.
    connect(cbAbschnitt, &QComboBox::currentIndexChanged, this, [this] { abschnittKlassenFuellen(); });
    if (QComboBox *sja =
            qobject_cast<QComboBox *>(Kriterium.value(QStringLiteral("Schueler.Schuljahresabschnitts_ID")))) {
        // The class list follows the chosen term. Looking up the class control and the connection
        // happens at the time of the change, not when connecting, so a missing one just leaves the
        // list as it is. The blank entry passes an invalid key on to the query.
        connect(sja, &QComboBox::currentIndexChanged, this, [this, sja] {
            if (auto *kl = qobject_cast<TCheckComboBox *>(
                    Kriterium.value(QStringLiteral("SchuelerLernabschnittsdaten.Klassen_ID")));
                kl && m_host.Verbindung)
                fuellen(kl, selection::FilterIEintraege(
                                *m_host.Verbindung, QStringLiteral("SchuelerLernabschnittsdaten.Klassen_ID"),
                                sja->currentData(kEintragSchluessel)));
        });
        // "akt. Abschnitt" beside the term box: the school's current term.
        if (auto *f = qobject_cast<QFormLayout *>(sja->parentWidget()->layout())) {
            int zeile = -1;
            QFormLayout::ItemRole rolle;
            // A box that is not found in this form leaves the row at -1, and the term box then
            // stays as it was, without the button.
            f->getWidgetPosition(sja, &zeile, &rolle);
            if (zeile >= 0) {
                auto *reihe = new QWidget(sja->parentWidget());
                auto *h = new QHBoxLayout(reihe);
                h->setContentsMargins(0, 0, 0, 0);
                QString titel = QStringLiteral("Schuljahr und Abschnitt");
                // The row is taken out, not removed: removeRow would delete the term box along
                // with it, and with it the connection made above. takeRow hands the label item and
                // the field item to the caller, who has to delete both.
                const QFormLayout::TakeRowResult alt = f->takeRow(zeile);
                if (alt.labelItem) {
                    // The label text has to be saved before its widget is deleted below. The form
                    // makes a new label from it when the combined row is inserted at the same
                    // position, and the fixed title is used if there is no QLabel to read.
                    if (auto *l = qobject_cast<QLabel *>(alt.labelItem->widget()))
                        titel = l->text();
                    delete alt.labelItem->widget();
                    delete alt.labelItem;
                }
                // Deletes the layout item alone. The term box it pointed to lives on and is placed
                // in the new row.
                delete alt.fieldItem;
                btnAktAbschnitt = new QToolButton(reihe);
                btnAktAbschnitt->setObjectName(QStringLiteral("btnAktAbschnitt"));
                btnAktAbschnitt->setText(QStringLiteral("akt. Abschnitt"));
                btnAktAbschnitt->setToolTip(QStringLiteral("aktuellen Abschnitt der Schule übernehmen"));
                // Adding the box to this layout makes reihe its parent. From here on
                // sja->parentWidget() no longer gives the group box.
                h->addWidget(sja, 1);
                h->addWidget(btnAktAbschnitt);
                f->insertRow(zeile, titel, reihe);
                connect(btnAktAbschnitt, &QToolButton::clicked, this, [this, sja] {
                    // Searches by key, not by text. If the list does not contain the school's
                    // current term, the result is -1 and the choice stays unchanged.
                    const int i = sja->findData(m_host.AktAbschnitt, kEintragSchluessel);
                    if (i >= 0)
                        sja->setCurrentIndex(i);
                });
            }
        }
    }

    // Career orientation.
    auto *gbKAoA = new QGroupBox(QStringLiteral("KAoA"), tsKAoA);
    auto *fk = new QFormLayout(gbKAoA);
    cbKAoASchuljahr = auswahlBox(gbKAoA, QStringLiteral("cbKAoASchuljahr"));
    cbKAoAJahrgang = auswahlBox(gbKAoA, QStringLiteral("cbKAoAJahrgang"), true);
    cbKAoAKategorie = auswahlBox(gbKAoA, QStringLiteral("cbKAoAKategorie"), true);
    cbKAoAMerkmal = auswahlBox(gbKAoA, QStringLiteral("cbKAoAMerkmal"), true);
    cbKAoAZusatzmerkmal = auswahlBox(gbKAoA, QStringLiteral("cbKAoAZusatzmerkmal"), true);
    cbKAoAAnschlussoption = auswahlBox(gbKAoA, QStringLiteral("cbKAoAAnschlussoption"), true);
    cbKAoABerufsfeld = auswahlBox(gbKAoA, QStringLiteral("cbKAoABerufsfeld"), true);
    cbKAoASBO = auswahlBox(gbKAoA, QStringLiteral("cbKAoASBO"), true);
    edKAoAFreitext = new QLineEdit(gbKAoA);
    edKAoAFreitext->setObjectName(QStringLiteral("edKAoAFreitext"));
    chbxKAoANegieren = new QCheckBox(QStringLiteral("Bedingung negieren"), gbKAoA);
    chbxKAoANegieren->setObjectName(QStringLiteral("chbxKAoANegieren"));
    fk->addRow(QStringLiteral("Schuljahr"), cbKAoASchuljahr);
    fk->addRow(QStringLiteral("Jahrgang"), cbKAoAJahrgang);
    fk->addRow(QStringLiteral("Kategorie"), cbKAoAKategorie);
    fk->addRow(QStringLiteral("Merkmal"), cbKAoAMerkmal);
    fk->addRow(QStringLiteral("Zusatzmerkmal"), cbKAoAZusatzmerkmal);
    fk->addRow(QStringLiteral("Anschlussoption"), cbKAoAAnschlussoption);
    fk->addRow(QStringLiteral("Berufsfeld"), cbKAoABerufsfeld);
    fk->addRow(QStringLiteral("Zusatzoption"), cbKAoASBO);
    fk->addRow(QStringLiteral("Freitext"), edKAoAFreitext);
    fk->addRow(chbxKAoANegieren);
    rKA->addWidget(gbKAoA, 0, 0, Qt::AlignTop);
    rKA->setColumnStretch(1, 1);
    // A new grade level or category clears what depends on it.
    connect(cbKAoAJahrgang, &QComboBox::currentTextChanged, this, [this] {
        // Index and text are both cleared, since wertAus looks at both and would take leftover
        // text as a value. Emptying the category triggers its own handler, which empties the two
        // lower boxes a second time; that does no harm, and as the dependency runs downwards only,
        // it cannot come back to the grade level.
        for (QComboBox *c : {cbKAoAKategorie, cbKAoAMerkmal, cbKAoAZusatzmerkmal})
            c->setCurrentIndex(-1), c->setEditText(QString());
    });
    connect(cbKAoAKategorie, &QComboBox::currentTextChanged, this, [this] {
        for (QComboBox *c : {cbKAoAMerkmal, cbKAoAZusatzmerkmal})
            c->setCurrentIndex(-1), c->setEditText(QString());
    });

    // Consents.
    auto tabelle = [&](QTableWidget *&g, const char *name, const QString &titel, int spalte) {
        // Builds one consent table with its frame and stores it in the member passed by reference.
        // The rows come later from einwilligungenFuellen, which also puts the choice boxes into
        // columns 1 and 2. The last argument is the grid column, so the two tables stand side by
        // side.
        auto *gb = new QGroupBox(titel, tsEinwilligungen);
        auto *l = new QVBoxLayout(gb);
        g = new QTableWidget(0, 3, gb);
        g->setObjectName(QString::fromLatin1(name));
        g->setHorizontalHeaderLabels(
            {QStringLiteral("Bezeichnung"), QStringLiteral("Abgefragt"), QStringLiteral("Zustimmung")});
        g->verticalHeader()->hide();
        g->horizontalHeader()->setSectionResizeMode(0, QHeaderView::Stretch);
        g->setEditTriggers(QAbstractItemView::NoEditTriggers);
        l->addWidget(g);
        rEW->addWidget(gb, 0, spalte);
    };
    tabelle(grdDatenschutz, "grdDatenschutz", QStringLiteral("Datenschutzgrundverordnung (DSGVO)"), 0);
    tabelle(grdLernplattformen, "grdLernplattformen", QStringLiteral("Lernplattformen"), 1);

    // Special features: collected, but they add no condition.
    auto *gbTraeger =
        new QGroupBox(QStringLiteral("Merkmale (Einträge vom Schulträger)"), tsBesondereMerkmale);
    auto *ft = new QFormLayout(gbTraeger);
    cbMerkmal = auswahlBox(gbTraeger, QStringLiteral("cbMerkmal"), true);
    btnMerkmalUebernehmen = new QPushButton(uebernehmenPfeil(), gbTraeger);
    btnMerkmalUebernehmen->setObjectName(QStringLiteral("btnMerkmalUebernehmen"));
    btnMerkmalUebernehmen->setToolTip(QStringLiteral("In Auswahlliste übernehmen"));
    btnMerkmalUebernehmen->setFixedWidth(28);
    auto *zm = new QHBoxLayout;
    zm->addWidget(cbMerkmal, 1);
    zm->addWidget(btnMerkmalUebernehmen);
    ft->addRow(QStringLiteral("Merkmal"), zm);
    edMerkmalVon = datumFeld(gbTraeger, QStringLiteral("edMerkmalVon"));
    edMerkmalBis = datumFeld(gbTraeger, QStringLiteral("edMerkmalBis"));
    edMerkmalVon->setProperty("titel", QStringLiteral("Beobachtungszeitraum"));
    edMerkmalBis->setProperty("titel", QStringLiteral("Beobachtungszeitraum"));
    ft->addRow(QStringLiteral("Beobachtungszeitraum"), paar(edMerkmalVon, edMerkmalBis, gbTraeger));
    lbMerkmaleTraeger = new QListWidget(gbTraeger);
    lbMerkmaleTraeger->setObjectName(QStringLiteral("lbMerkmaleTraeger"));
    ft->addRow(QString(), lbMerkmaleTraeger);
    rBM->addWidget(gbTraeger, 0, 0);
    rBM->setColumnStretch(1, 1);
    connect(btnMerkmalUebernehmen, &QPushButton::clicked, this, [this] {
        const QString text = cbMerkmal->currentText().trimmed();
        if (text.isEmpty())
            return;
        // An empty or unreadable date is replaced by a wide default: the first of January 2000 at
        // the start, today plus 365 days at the end. Each entry therefore shows a complete period.
        QDate von = datumAus(edMerkmalVon), bis = datumAus(edMerkmalBis);
        if (!von.isValid())
            von = QDate(2000, 1, 1);
        if (!bis.isValid())
            bis = QDate::currentDate().addDays(365);
        const QLocale de(QLocale::German);
        // The call to arg belongs to the literal alone, because it binds more tightly than the
        // plus sign. A "%1" within the entered text thus stays as typed. An entry without dates
        // reads like the text, a tab and "(01.01.2000 - ...)".
        const QString eintrag = text + QStringLiteral("\t (%1 - %2)")
                                           .arg(de.toString(von, QStringLiteral("dd.MM.yyyy")),
                                                de.toString(bis, QStringLiteral("dd.MM.yyyy")));
        edMerkmalVon->clear();
        edMerkmalBis->clear();
        // Text and period together decide about duplicates, so the same feature may be listed
        // again for another period.
        if (lbMerkmaleTraeger->findItems(eintrag, Qt::MatchExactly).isEmpty())
            lbMerkmaleTraeger->addItem(eintrag);
    });

    // Runs after the table loop so that Kriterium is complete. It covers both fields of a pair,
    // and the reading code accepts the mark from either of them.
    for (QWidget *w : Kriterium)
        negierbar(w);
    // Controls held in members are not reached by the loop above and are named one by one. A new
    // control whose negation is read with Negiert has to be added here. Null entries are passed
    // over, because the controls for the table's own special criteria exist only if the table led
    // to their creation.
    for (QWidget *w : std::initializer_list<QWidget *>{ccOrt,
                                                       cbTeilstandort,
                                                       cbFoerderschwerpunkt,
                                                       cbFoerderschwerpunkt2,
                                                       cbSprache,
                                                       cbReihenfolge,
                                                       cbSprVon,
                                                       cbSprBis,
                                                       ccLADJahrgang,
                                                       ccLADKlasse,
                                                       ccVersetzungsvermerk,
                                                       cbLADFachklasse,
                                                       cbZuweisungFach,
                                                       spFehlVon,
                                                       spFehlBis,
                                                       spFehlUVon,
                                                       spFehlUBis,
                                                       spAbwVon,
                                                       spAbwBis,
                                                       cbAbschlussart,
                                                       cbAbschluss,
                                                       cbZeugnisart,
                                                       cbLADSchwerpunkt})
        if (w)
            negierbar(w);
}

// Appends the six choosers as a new row at the end and leaves the choosers as they are. Every cell
// must receive an item, even for a blank chooser, because weitereKriterienLesen uses the items
// without testing for null.
void TFrm_FilterI::NotenZeileUebernehmen()
{
    const int r = grdFaecher->rowCount();
    grdFaecher->insertRow(r);
    QComboBox *quellen[] = {cbNoteFach, cbNoteKursart, cbNoteKurs, cbNoteLehrer, cbNoteVon, cbNoteBis};
    for (int i = 0; i < 6; ++i) {
        auto *item = new QTableWidgetItem(quellen[i]->currentText());
        // The visible text is for the user, the value from wertAus for the query. A blank chooser
        // stores an invalid value, which later reads as 0 or as an empty string.
        item->setData(kEintragSchluessel, wertAus(quellen[i]));
        grdFaecher->setItem(r, i, item);
    }
    // The table now has one row more, so a negation set for the earlier single row no longer
    // holds.
    chbxNotenNegieren->setChecked(false);
}

// Belongs before weitereKriterienLesen: that method reads the list of kinds and not the chooser,
// so a kind picked but not taken over would otherwise be lost. Clicking the buttons reuses their
// checks, and a kind that is already listed is not added again.
void TFrm_FilterI::TakeOverPending()
{
    // The take-over buttons whose chooser still holds an entry; the grade button is not one.
    if (cbVermerkart->currentIndex() > 0)
        btnVermerkUebernehmen->click();
    if (!cbMerkmal->currentText().trimmed().isEmpty())
        btnMerkmalUebernehmen->click();
}

// Loads classes and courses for the section chosen in cbAbschnitt. It runs on each change of that
// box and once more at the end of weitereKatalogeFuellen. Without a connection the current lists
// remain; with the blank entry chosen the key passed on is invalid.
void TFrm_FilterI::abschnittKlassenFuellen()
{
    if (!m_host.Verbindung)
        return;
    const QVariant abschnitt = cbAbschnitt->currentData(kEintragSchluessel);
    fuellen(ccLADKlasse,
            selection::FilterIEintraege(*m_host.Verbindung,
                                        QStringLiteral("SchuelerLernabschnittsdaten.Klassen_ID"), abschnitt));
    fuellen(cbNoteKurs, selection::FilterIEintraege(*m_host.Verbindung, QStringLiteral("Kurs"), abschnitt));
}

void TFrm_FilterI::einwilligungenFuellen(QTableWidget *grid, const QString &quelle)
{
    // The table is emptied before the connection is tested, so no rows of an earlier load remain
    // when there is none. The choice boxes set into the cells go with their rows, and with them
    // any answers given.
    grid->setRowCount(0);
    if (!m_host.Verbindung)
        return;
    const QList<TFilterIEintrag> zeilen = selection::FilterIEintraege(*m_host.Verbindung, quelle);
    for (const TFilterIEintrag &e : zeilen) {
        const int r = grid->rowCount();
        grid->insertRow(r);
        auto *item = new QTableWidgetItem(e.text);
        item->setData(kEintragSchluessel, e.schluessel);
        grid->setItem(r, 0, item);
        for (int s = 1; s <= 2; ++s) {
            auto *c = new QComboBox(grid);
            // The values -1, 1 and 0 are stored under the default role and read with a plain
            // currentData(). "Ignorieren" must stay first: a new box stands on its first entry,
            // and weitereZuruecksetzen returns each box to index 0.
            c->addItem(QStringLiteral("Ignorieren"), -1);
            c->addItem(QStringLiteral("Ja"), 1);
            c->addItem(QStringLiteral("Nein"), 0);
            grid->setCellWidget(r, s, c);
        }
    }
}

// Loads the choices for all pages. It needs the controls from seitenAufbauen, and it should come
// before weitereZuruecksetzen, which looks for the current section among the entries loaded here.
// Refilling drops choices made earlier, so the method belongs to opening the form or changing its
// data, not to ordinary use.
void TFrm_FilterI::weitereKatalogeFuellen()
{
    auto katalog = [this](const QString &key) {
        QList<TFilterIEintrag> e;
        // The database is asked first, with the school's current section. Only if that gives
        // nothing, or there is no connection, does the host's own catalogue step in. Both sources
        // are optional; without either the list holds just the blank entry, or none at all in a
        // check list.
        if (m_host.Verbindung)
            e = selection::FilterIEintraege(*m_host.Verbindung, key, m_host.AktAbschnitt);
        if (e.isEmpty() && m_host.Katalog)
            e = m_host.Katalog(key);
        return e;
    };
    for (auto it = Kriterium.cbegin(); it != Kriterium.cend(); ++it) {
        if (it.key().endsWith(QLatin1String("|bis")))
            continue;
        // The control decides what is loaded. Check lists and editable boxes get the catalogue of
        // their key. Fixed boxes are passed over because they already hold their entries, and date
        // fields, number fields and yes/no panels match neither cast.
        if (auto *cc = qobject_cast<TCheckComboBox *>(it.value()))
            fuellen(cc, katalog(it.key()));
        else if (auto *c = qobject_cast<QComboBox *>(it.value()); c && c->isEditable())
            fuellen(c, katalog(it.key()));
    }
    if (ccOrt)
        fuellen(ccOrt, katalog(QStringLiteral("Ort")));
    fuellen(cbTeilstandort, katalog(QStringLiteral("Teilstandort")));
    fuellen(cbFoerderschwerpunkt, katalog(QStringLiteral("Foerderschwerpunkt")));
    fuellen(cbFoerderschwerpunkt2, katalog(QStringLiteral("Foerderschwerpunkt")));
    fuellen(cbLSVersetzung, katalog(QStringLiteral("Versetzung")));
    fuellen(cbVermerkart, katalog(QStringLiteral("Vermerkart")));
    fuellen(cbSprache, katalog(QStringLiteral("Fach")));
    fuellen(cbAdresse, katalog(QStringLiteral("Adresse")));
    fuellen(cbVertragsart, katalog(QStringLiteral("Vertragsart")));
    fuellen(cbBetreuungslehrer, katalog(QStringLiteral("Lehrer")));
    fuellen(cbAbschnitt, katalog(QStringLiteral("Abschnitt")));
    fuellen(cbKAoASchuljahr, katalog(QStringLiteral("Abschnitt")));
    fuellen(ccLADJahrgang, katalog(QStringLiteral("SchuelerLernabschnittsdaten.Jahrgang_ID")));
    // The entry for "no mark" is put in front of the catalogue and must remain at position 0,
    // where weitereKriterienLesen asks for it. Its key "NULL" is a marker for that code and is
    // filtered out of the list of real marks there.
    QList<TFilterIEintrag> vermerke{{QStringLiteral("NULL"), QStringLiteral("<ohne Eintrag>")}};
    vermerke += katalog(QStringLiteral("Versetzungsvermerk"));
    fuellen(ccVersetzungsvermerk, vermerke);
    fuellen(cbLADFachklasse, katalog(QStringLiteral("SchuelerLernabschnittsdaten.Fachklasse_ID")));
    fuellen(cbZuweisungFach, katalog(QStringLiteral("Fach")));
    fuellen(cbAbschluss, katalog(QStringLiteral("Abschluss")));
    fuellen(cbLADSchwerpunkt, katalog(QStringLiteral("SchuelerLernabschnittsdaten.Schwerpunkt_ID")));
    fuellen(cbNoteFach, katalog(QStringLiteral("Fach")));
    fuellen(cbNoteLehrer, katalog(QStringLiteral("Lehrer")));
    QList<TFilterIEintrag> noten;
    // Without a scale from the host the loop runs over an empty list and both grade boxes keep
    // just the blank entry. Each grade is its own key, so the criteria receive the grade as text.
    for (const QString &n : m_host.Notenskala ? m_host.Notenskala() : QStringList())
        noten.append({n, n});
    fuellen(cbNoteVon, noten);
    fuellen(cbNoteBis, noten);
    // Two school forms are treated alike here. They get two additional report codes and "ZD" in
    // place of "ÜZ" at the end: 12 codes in all against 10 for the other forms. The flag also
    // extends the grade levels below.
    const bool bk = m_host.SchulForm == sfBK || m_host.SchulForm == sfSB;
    QList<TFilterIEintrag> arten;
    QStringList codes{QStringLiteral("HJ"), QStringLiteral("JV"), QStringLiteral("JNV")};
    if (bk)
        codes << QStringLiteral("JAE") << QStringLiteral("JANE");
    codes << QStringLiteral("JFW") << QStringLiteral("JÜ") << QStringLiteral("JNP") << QStringLiteral("AZO")
          << QStringLiteral("AZV") << QStringLiteral("AB")
          << (bk ? QStringLiteral("ZD") : QStringLiteral("ÜZ"));
    const QList<TFilterIEintrag> namen =
        m_host.Katalog ? m_host.Katalog(QStringLiteral("Zeugnisart")) : QList<TFilterIEintrag>();
    // The code itself is the fallback text, so a kind without a name in the host's catalogue can
    // still be chosen. The names only change what is shown; the key stays the code.
    for (const QString &c : codes) {
        QString text = c;
        for (const TFilterIEintrag &n : namen)
            if (n.schluessel.toString() == c)
                text = n.text;
        arten.append({c, text});
    }
    fuellen(cbZeugnisart, arten);
    const bool weiterbildung = m_host.SchulForm == sfWB || bk;
    QStringList von{QStringLiteral("05"), QStringLiteral("06"), QStringLiteral("07"),
                    QStringLiteral("08"), QStringLiteral("09"), QStringLiteral("EF")};
    QStringList bis{QStringLiteral("09"), QStringLiteral("EF"), QStringLiteral("Q1"), QStringLiteral("Q2")};
    // The two lists differ on purpose of the range: the start offers "05" to "EF", the end "09" to
    // "Q2". For the forms covered by this flag "01" and "03" are appended, which makes 7 start
    // levels instead of 6 and 5 end levels instead of 4.
    if (weiterbildung) {
        von << QStringLiteral("01");
        bis << QStringLiteral("03");
    }
    QList<TFilterIEintrag> lv, lb;
    for (const QString &j : von)
        lv.append({j, j});
    for (const QString &j : bis)
        lb.append({j, j});
    fuellen(cbSprVon, lv);
    fuellen(cbSprBis, lb);
    // Filled from the top down. Loading the grade level or the category emits their change
    // signals, and the handlers then empty the dependent boxes, which receive their entries
    // afterwards.
    fuellen(cbKAoAJahrgang, katalog(QStringLiteral("KAoAJahrgang")));
    fuellen(cbKAoAKategorie, katalog(QStringLiteral("KAoAKategorie")));
    fuellen(cbKAoAMerkmal, katalog(QStringLiteral("KAoAMerkmal")));
    fuellen(cbKAoAZusatzmerkmal, katalog(QStringLiteral("KAoAZusatzmerkmal")));
    fuellen(cbKAoAAnschlussoption, katalog(QStringLiteral("KAoAAnschlussoption")));
    fuellen(cbKAoABerufsfeld, katalog(QStringLiteral("KAoABerufsfeld")));
    fuellen(cbKAoASBO, katalog(QStringLiteral("KAoAEbene4")));
    einwilligungenFuellen(grdDatenschutz, QStringLiteral("Datenschutz"));
    einwilligungenFuellen(grdLernplattformen, QStringLiteral("Lernplattform"));
    // After loading, cbAbschnitt stands on its blank entry, so this call loads classes and courses
    // without a particular section. They are narrowed down as soon as weitereZuruecksetzen or the
    // user chooses one.
    abschnittKlassenFuellen();
}

// Resets by type of control and not by name, so a new control on one of these pages is covered
// without further code. The first page is not in the list. What the types cannot express, such as
// the lists, the radio buttons and the starting section, follows after the loop.
void TFrm_FilterI::weitereZuruecksetzen()
{
    for (QWidget *tab : {tsIndividualdaten2, tsBesondereMerkmale, tsBerufskolleg, tsWeitereDaten,
                         tsLernabschnitt, tsKAoA, tsEinwilligungen}) {
        // The search also finds the line edits inside combo boxes and spin boxes. They are left
        // out, because clearing them directly would change the display behind the back of the
        // control that owns them; those controls are reset below by their own methods.
        for (QLineEdit *e : tab->findChildren<QLineEdit *>())
            if (!qobject_cast<QComboBox *>(e->parentWidget()) &&
                !qobject_cast<QAbstractSpinBox *>(e->parentWidget()))
                e->clear();
        for (QSpinBox *s : tab->findChildren<QSpinBox *>())
            s->setValue(0);
        for (TCheckComboBox *c : tab->findChildren<TCheckComboBox *>())
            c->allesAbhaken(false);
        for (QComboBox *c : tab->findChildren<QComboBox *>()) {
            // A check list is already cleared by the loop above. Setting it to index 0 would point
            // at a real entry, as it has no blank one.
            if (qobject_cast<TCheckComboBox *>(c))
                continue;
            // Index 0 is the blank entry, or "Ignorieren" in the consent tables. In an editable
            // box the text has to go too, since wertAus returns whatever is typed there when no
            // entry is chosen.
            c->setCurrentIndex(0);
            if (c->isEditable())
                c->setEditText(QString());
        }
        for (TYesNoPanel *p : tab->findChildren<TYesNoPanel *>()) {
            // Both flags are reset, so the panel reads as undefined and does not come back as "Ja"
            // once it is defined again.
            p->setIsDefined(false);
            p->setIsChecked(false);
        }
        for (QCheckBox *c : tab->findChildren<QCheckBox *>())
            c->setChecked(false);
    }
    lbVermerkarten->clear();
    lbMerkmaleTraeger->clear();
    gbVermerkBeziehung->hide();
    // The starting relations differ: remarks begin with "ODER", grades with "UND". For remarks
    // this agrees with the reading code, which also assumes "ODER" while the list is empty.
    rbVermerkOder->setChecked(true);
    rbNotenUnd->setChecked(true);
    grdFaecher->setRowCount(0);
    // The criteria table decides on which page this control lies, possibly the first one, which
    // the loop does not visit. Clearing it a second time has no effect.
    if (ccOrt)
        ccOrt->allesAbhaken(false);
    // The section to look at starts at the school's current one.
    const int i = cbAbschnitt->findData(m_host.AktAbschnitt, kEintragSchluessel);
    // If the current section is found at position 4, it is chosen; if it is not found and there
    // are entries, the first real one at position 1 is taken; with the blank alone it stays at 0.
    // This comes after the loop, which set the box to 0, and the change reloads classes and
    // courses for the section.
    cbAbschnitt->setCurrentIndex(i > 0 ? i : (cbAbschnitt->count() > 1 ? 1 : 0));
}

// Goes through the criteria table first and then through the controls with members of their own.
// It adds to k and clears nothing in it: kinds of remark, marks and grade rows are appended, so k
// must be fresh, or a second reading would double them. No control is changed.
void TFrm_FilterI::weitereKriterienLesen(selection::TFilterIKriterien &k, bool &ok) const
{
    ok = true;
    for (const selection::TKriteriumDef &d : selection::FilterIKriterienTabelle()) {
        const QString key = QLatin1String(d.schluessel);
        QWidget *w = Kriterium.value(key);
        // Criteria without an entry in Kriterium are passed over. These are the ones the first
        // page shows with its own controls, those without a group, and the special ones read by
        // member further down.
        if (!w)
            continue;
        QWidget *w2 = Kriterium.value(key + QStringLiteral("|bis"));
        // A pair counts as one criterion, so a mark on either field negates the whole range. The
        // key is noted even if no value has been entered.
        const bool neg = Negiert(w) || (w2 && Negiert(w2));
        if (neg)
            k.Negiert.insert(key);
        switch (d.art) {
        case TKriteriumArt::Liste:
            // An empty selection is not stored, so a key in Listen means that at least one entry
            // is ticked.
            if (auto *c = qobject_cast<TCheckComboBox *>(w); c && !c->angehakt().isEmpty())
                k.Listen.insert(key, c->angehakt());
            break;
        case TKriteriumArt::Datum: {
            const QDate a = datumAus(static_cast<QLineEdit *>(w)), b = datumAus(static_cast<QLineEdit *>(w2));
            // One valid date is enough. With "1.8.2020" in the first field and nothing in the
            // second, the pair holds that date and an invalid one; the invalid date marks the end
            // that was left open.
            if (a.isValid() || b.isValid())
                k.Daten.insert(key, {a, b});
            break;
        }
        case TKriteriumArt::JaNein:
            // Stored in every case, also as Undefiniert, unlike lists and dates. The presence of
            // the key therefore says nothing; the value has to be looked at.
            k.JaNein.insert(key, jaNeinAus(static_cast<TYesNoPanel *>(w)));
            break;
        case TKriteriumArt::Vorhanden:
            k.Vorhanden.insert(key, jaNeinAus(static_cast<TYesNoPanel *>(w)));
            break;
        case TKriteriumArt::Wert:
            if (const QVariant v = wertAus(static_cast<QComboBox *>(w)); v.isValid())
                k.Werte.insert(key, v);
            break;
        case TKriteriumArt::Bereich: {
            const int a = static_cast<QSpinBox *>(w)->value(), b = static_cast<QSpinBox *>(w2)->value();
            // A pair is stored as soon as one end is above 0. An entry such as {0, 5} has no lower
            // limit, as 0 means "not set".
            if (a > 0 || b > 0)
                k.Bereiche.insert(key, {a, b});
            break;
        }
        case TKriteriumArt::Auswahl:
            // Blank, "Ja" and "Nein" become -1, 0 and 1. Blank is stored as well, so -1 has to be
            // treated as "no choice".
            k.Auswahl.insert(key, static_cast<QComboBox *>(w)->currentIndex() - 1);
            break;
        case TKriteriumArt::Eigen:
            break;
        }
    }
    // The keys of the ticked towns are used as names and translated into IDs through the database.
    // Without a connection, or with nothing ticked, the IDs and the negation in k stay as they
    // were.
    if (ccOrt && !ccOrt->angehakteTexte().isEmpty() && m_host.Verbindung) {
        QStringList namen;
        for (const QVariant &v : ccOrt->angehakt())
            namen << v.toString();
        k.OrtNamenIDs = selection::OrtIDsZuNamen(*m_host.Verbindung, namen);
        k.OrtNamenNegiert = Negiert(ccOrt);
    }
    if (cbTeilstandort) {
        k.Teilstandort = wertAus(cbTeilstandort).toString();
        k.TeilstandortNegiert = Negiert(cbTeilstandort);
    }
    if (cbFoerderschwerpunkt) {
        k.Foerderschwerpunkt = wertAus(cbFoerderschwerpunkt);
        k.Foerderschwerpunkt2 = wertAus(cbFoerderschwerpunkt2);
        k.FoerderZuordnungIgnorieren = chbxFoerderIgnorieren->isChecked();
        // Once the distinction between main and further focus is ignored, negating just one of the
        // two has no clear meaning, so both marks are dropped. The chosen values themselves are
        // still passed on.
        k.FoerderschwerpunktNegiert = !k.FoerderZuordnungIgnorieren && Negiert(cbFoerderschwerpunkt);
        k.Foerderschwerpunkt2Negiert = !k.FoerderZuordnungIgnorieren && Negiert(cbFoerderschwerpunkt2);
    }
    if (cbLSVersetzung)
        k.LSVersetzung = wertAus(cbLSVersetzung);

    for (int i = 0; i < lbVermerkarten->count(); ++i)
        k.Vermerke.Arten << lbVermerkarten->item(i)->data(kEintragSchluessel);
    k.Vermerke.Text = edVermerkText->text();
    k.Vermerke.Von = datumAus(edVermerkVon);
    k.Vermerke.Bis = datumAus(edVermerkBis);
    // With no kind listed the relation is "ODER".
    k.Vermerke.Oder = k.Vermerke.Arten.isEmpty() || !rbVermerkUnd->isChecked();
    k.Vermerke.Negiert = Negiert(lbVermerkarten);

    k.Sprachenfolge.Sprache = wertAus(cbSprache).toString();
    // For an entry picked from the list the visible name replaces the key, so Sprache holds a name
    // in both cases, picked or typed. The other boxes of this group pass on their keys.
    if (!k.Sprachenfolge.Sprache.isEmpty() && cbSprache->currentIndex() > 0)
        k.Sprachenfolge.Sprache = cbSprache->currentText();
    k.Sprachenfolge.SpracheNegiert = Negiert(cbSprache);
    // Plain currentData(), because this box keeps its numbers under the default role. The blank
    // entry gives 0, which means no position was chosen.
    k.Sprachenfolge.Reihenfolge = cbReihenfolge->currentData().toInt();
    k.Sprachenfolge.ReihenfolgeNegiert = Negiert(cbReihenfolge);
    k.Sprachenfolge.JahrgangVon = wertAus(cbSprVon).toString();
    k.Sprachenfolge.VonNegiert = Negiert(cbSprVon);
    k.Sprachenfolge.JahrgangBis = wertAus(cbSprBis).toString();
    k.Sprachenfolge.BisNegiert = Negiert(cbSprBis);

    k.AdresseID = wertAus(cbAdresse);
    k.VertragsartID = wertAus(cbVertragsart);
    k.BetreuungslehrerID = wertAus(cbBetreuungslehrer);

    selection::TFilterIAbschnitt &a = k.Abschnitt;
    // A page hidden for the school contributes nothing, even if its controls hold values such as
    // the preselected section. The "Abitur" group lies on this page and is therefore read inside
    // the same block.
    if (tsLernabschnitt && pcFilter->isTabVisible(pcFilter->indexOf(tsLernabschnitt))) {
        a.Abschnitt = wertAus(cbAbschnitt);
        a.Jahrgaenge = ccLADJahrgang->angehakt();
        a.JahrgaengeNegiert = Negiert(ccLADJahrgang);
        a.Klassen = ccLADKlasse->angehakt();
        a.KlassenNegiert = Negiert(ccLADKlasse);
        // The first entry "<ohne Eintrag>" stands for the empty mark.
        a.VersetzungLeer = ccVersetzungsvermerk->istAngehakt(0);
        const QVariantList vv = ccVersetzungsvermerk->angehakt();
        // The marker key "NULL" was already taken into account by the flag above and must not be
        // passed on as a real mark. With "<ohne Eintrag>" and one mark ticked, the flag is true
        // and the list has one element.
        for (const QVariant &v : vv)
            if (v.toString() != QLatin1String("NULL"))
                a.Versetzungsvermerke << v;
        a.VersetzungNegiert = Negiert(ccVersetzungsvermerk);
        a.Fachklasse = wertAus(cbLADFachklasse);
        a.FachklasseNegiert = Negiert(cbLADFachklasse);
        // isHidden() asks whether the panel itself was hidden. isVisible() would also be false
        // whenever another tab is in front, and the criteria would then depend on the page the
        // user happens to look at. The same goes for the other isHidden() tests below.
        a.MitZuweisung = !pnlZuweisung->isHidden();
        a.ZuweisungFach = wertAus(cbZuweisungFach);
        a.ZuweisungFachNegiert = Negiert(cbZuweisungFach);
        a.ZuweisungKursart = cbZuweisungKursart->currentData(kEintragSchluessel).toString();
        a.FehlVon = spFehlVon->value();
        a.FehlBis = spFehlBis->value();
        a.FehlNegiert = Negiert(spFehlVon) || Negiert(spFehlBis);
        a.FehlUVon = spFehlUVon->value();
        a.FehlUBis = spFehlUBis->value();
        a.FehlUNegiert = Negiert(spFehlUVon) || Negiert(spFehlUBis);
        a.AbwVon = spAbwVon->value();
        a.AbwBis = spAbwBis->value();
        a.AbwNegiert = Negiert(spAbwVon) || Negiert(spAbwBis);
        a.Mahnung = jaNeinAus(ynMahnung);
        a.Nachpruefung = jaNeinAus(ynNachpruefung);
        // Computes the number from the position, matching the keys set in seitenAufbauen: "mit
        // Abschluss" at index 2 gives 1. Blank gives an invalid value, so it differs from the
        // valid number 0.
        a.Abschlussart =
            cbAbschlussart->currentIndex() > 0 ? QVariant(cbAbschlussart->currentIndex() - 1) : QVariant();
        a.AbschlussartNegiert = Negiert(cbAbschlussart);
        a.Abschluss = wertAus(cbAbschluss);
        a.AbschlussNegiert = Negiert(cbAbschluss);
        a.Zeugnisart = wertAus(cbZeugnisart);
        a.ZeugnisartNegiert = Negiert(cbZeugnisart);
        a.OhneLeistungsdaten = jaNeinAus(ynOhneLeistungsdaten);
        a.Wiederholung = jaNeinAus(ynWiederholung);
        a.Ruecktritt = jaNeinAus(ynRuecktritt);
        a.ZeugnisBem = jaNeinAus(ynZeugnisBem);
        a.AUE = jaNeinAus(ynAUE);
        a.ASV = jaNeinAus(ynASV);
        a.Prognose = ynPrognose->isHidden() ? TJaNein::Undefiniert : jaNeinAus(ynPrognose);
        a.MeldungBAN = jaNeinAus(ynMeldungBAN);
        a.Schwerpunkt = cbLADSchwerpunkt->isHidden() ? QVariant() : wertAus(cbLADSchwerpunkt);
        a.SchwerpunktNegiert = Negiert(cbLADSchwerpunkt);
        a.Foerdermassnahme = jaNeinAus(ynFoerdermassnahme);
        for (int r = 0; r < grdFaecher->rowCount(); ++r) {
            // Fetches the stored value of a cell, not its text, in the column order set by
            // NotenZeileUebernehmen. Blank cells turn into 0 for subject and course and into an
            // empty string for course type and grades; the teacher is passed on as a QVariant and
            // stays invalid.
            auto wert = [&](int s) { return grdFaecher->item(r, s)->data(kEintragSchluessel); };
            a.Noten.append({wert(0).toInt(), wert(1).toString(), wert(2).toInt(), wert(3), wert(4).toString(),
                            wert(5).toString()});
        }
        a.NotenOder = rbNotenOder->isChecked();
        a.NotenNegieren = chbxNotenNegieren->isChecked();
        a.Notenskala = m_host.Notenskala ? m_host.Notenskala() : QStringList();
        if (!gbAbitur->isHidden()) {
            // The examination is looked up in the same section as the other data of this page, so
            // a.Abschnitt must have been read before this point.
            k.AbiturAbschnitt = a.Abschnitt;
            // Blank becomes -1, "Ja" 0, "Nein" 1 and the third entry 2, for both boxes.
            k.Abitur.Zulassung = cbAbiZulassung->currentIndex() - 1;
            k.Abitur.Bestanden = cbAbiBestanden->currentIndex() - 1;
            k.Abitur.Muendlich = jaNeinAus(ynAbiMuendlich);
        }
    }
    // As with the section page, the values count only while the tab is shown. The year comes from
    // a fixed list and gives a key; the editable boxes give the key of a chosen entry or else the
    // typed text.
    if (tsKAoA && pcFilter->isTabVisible(pcFilter->indexOf(tsKAoA))) {
        k.KAoA.Schuljahr = wertAus(cbKAoASchuljahr);
        k.KAoA.Jahrgang = wertAus(cbKAoAJahrgang).toString();
        k.KAoA.Kategorie = wertAus(cbKAoAKategorie);
        k.KAoA.Merkmal = wertAus(cbKAoAMerkmal);
        k.KAoA.Zusatzmerkmal = wertAus(cbKAoAZusatzmerkmal);
        k.KAoA.Anschlussoption = wertAus(cbKAoAAnschlussoption);
        k.KAoA.Berufsfeld = wertAus(cbKAoABerufsfeld);
        k.KAoA.SBOEbene4 = wertAus(cbKAoASBO);
        k.KAoA.Freitext = edKAoAFreitext->text();
        k.KAoA.Negiert = chbxKAoANegieren->isChecked();
    }
    // Returns one element for each row, including those where both boxes stand on "Ignorieren".
    // Such a row carries -1 twice, so the length of the list does not tell whether a consent was
    // asked for.
    auto einwilligungen = [](const QTableWidget *g) {
        QList<selection::TFilterIEinwilligung> out;
        for (int r = 0; r < g->rowCount(); ++r) {
            const auto *abg = qobject_cast<QComboBox *>(g->cellWidget(r, 1));
            const auto *zus = qobject_cast<QComboBox *>(g->cellWidget(r, 2));
            // Consent comes before "Abgefragt" here, although the table shows them the other way
            // round, in columns 2 and 1. A cell without a box counts as -1, the same value as
            // "Ignorieren".
            out.append({g->item(r, 0)->data(kEintragSchluessel).toInt(),
                        zus ? zus->currentData().toInt() : -1, abg ? abg->currentData().toInt() : -1});
        }
        return out;
    };
    k.Datenschutz = einwilligungen(grdDatenschutz);
    k.Lernplattformen = einwilligungen(grdLernplattformen);
}
