/*
 * Lets the user change or clear details of one subject and starts the matching run. The search
 * boxes on top apply to both tab pages, and the current page decides which action btnStartClick
 * takes. For a change, Eingabe collects the controls, FachAenderungAus turns them into the change,
 * and FaecherAEndern applies it, followed by BKFaecherUmbenennen. For clearing, the chosen list
 * index goes to FachAngabeLeeren. The visibility set in the constructor is more than looks,
 * because Eingabe reads it back to decide which values count.
 */
#include "groups/grids/frmfaecheraendern.h"

#include <QCheckBox>
#include <QComboBox>
#include <QFormLayout>
#include <QGroupBox>
#include <QHBoxLayout>
#include <QLabel>
#include <QLineEdit>
#include <QPlainTextEdit>
#include <QPushButton>
#include <QTabWidget>
#include <QVBoxLayout>

#include "groups/grids/auswahllisten.h"
#include "groups/grids/fachangaben.h"
#include "groups/gruppenaktion.h"
#include "groups/gruppendialoge.h"
#include "ui/msgdialog.h"

namespace groups {

namespace {
// jaNeinFlag compares with these exact texts, so a changed wording here must be changed there as
// well.
const QStringList kJaNeinLeer{QString(), QStringLiteral("Ja"), QStringLiteral("Nein")};

// Turns the choice into the flag form of TFachAendernEingabe: "Ja" gives "+", "Nein" gives "-",
// and the blank entry or no selection gives an empty string.
QString jaNeinFlag(const QComboBox *box)
{
    if (box->currentText() == QLatin1String("Ja"))
        return QStringLiteral("+");
    if (box->currentText() == QLatin1String("Nein"))
        return QStringLiteral("-");
    return QString();
}
} // namespace

TFrm_FaecherAendern::TFrm_FaecherAendern(TGruppenKontext kontext, QWidget *parent)
    : QDialog(parent), m_k(std::move(kontext))
{
    setObjectName(QStringLiteral("TFrm_FaecherAendern"));
    setWindowTitle(QStringLiteral("Angaben zu Fächern ändern"));
    auto *aussen = new QVBoxLayout(this);
    layMain = new QWidget(this);
    layMain->setObjectName(QStringLiteral("layMain"));
    aussen->addWidget(layMain);
    auto *haupt = new QVBoxLayout(layMain);

    auto *such = new QGroupBox(QStringLiteral("Suchbedingungen"), layMain);
    auto *suchForm = new QFormLayout(such);
    edSchulJahr = new QComboBox(such);
    edFach = new QComboBox(such);
    ledKursart = new QComboBox(such);
    suchForm->addRow(QStringLiteral("Schuljahr"), edSchulJahr);
    suchForm->addRow(QStringLiteral("Fach"), edFach);
    suchForm->addRow(QStringLiteral("Kursart"), ledKursart);
    haupt->addWidget(such);

    pcMain = new QTabWidget(layMain);
    auto *aendern = new QWidget(pcMain);
    auto *aForm = new QFormLayout(aendern);
    edLehrer = new QComboBox(aendern);
    edWStd = new QLineEdit(aendern);
    ledExterneSchule = new QComboBox(aendern);
    cbxEpochenunterricht = new QComboBox(aendern);
    ledKursartNeu = new QComboBox(aendern);
    cbxAufZeugnis = new QComboBox(aendern);
    lucbxFachNeu = new QComboBox(aendern);
    chbxMahnungWeg = new QCheckBox(QStringLiteral("Mahnung zurücksetzen"), aendern);
    aForm->addRow(QStringLiteral("Lehrkraft"), edLehrer);
    aForm->addRow(QStringLiteral("Wochen-Zeiteinh."), edWStd);
    aForm->addRow(QStringLiteral("Unterricht an ext. Schule"), ledExterneSchule);
    aForm->addRow(QStringLiteral("Epochenunterr."), cbxEpochenunterricht);
    aForm->addRow(QStringLiteral("Kursart"), ledKursartNeu);
    aForm->addRow(QStringLiteral("Auf Zeugnis"), cbxAufZeugnis);
    aForm->addRow(QStringLiteral("Neues Fach "), lucbxFachNeu);
    aForm->addRow(QString(), chbxMahnungWeg);

    gbTeamTeaching = new QGroupBox(QStringLiteral("\"Team Teaching\""), aendern);
    auto *tForm = new QFormLayout(gbTeamTeaching);
    ledLehrer2 = new QComboBox(gbTeamTeaching);
    edWStd2 = new QLineEdit(gbTeamTeaching);
    tForm->addRow(QStringLiteral("2. Lehrkraft"), ledLehrer2);
    tForm->addRow(QStringLiteral("Wochen-Zeiteinh."), edWStd2);
    auto *hinweis = new QLabel(QStringLiteral("Um einen vorhanden Eintrag zu entfernen, geben Sie bei den "
                                              "Wochen-Std. einen Wert von \"-1\" ein"),
                               gbTeamTeaching);
    hinweis->setWordWrap(true);
    // Reserves room for two wrapped lines: at a line spacing of 16 pixels that is 2 * 16 + 4 = 36.
    hinweis->setMinimumHeight(2 * hinweis->fontMetrics().lineSpacing() + 4);
    tForm->addRow(hinweis);
    aForm->addRow(gbTeamTeaching);

    pnlZP10 = new QWidget(aendern);
    auto *zLay = new QHBoxLayout(pnlZP10);
    zLay->setContentsMargins(0, 0, 0, 0);
    lblZP10 = new QLabel(pnlZP10);
    cbxZP10 = new QComboBox(pnlZP10);
    zLay->addWidget(lblZP10);
    zLay->addWidget(cbxZP10, 1);
    aForm->addRow(pnlZP10);

    gbFachBem = new QGroupBox(QStringLiteral("Fachbezogene Bemerkung"), aendern);
    auto *bLay = new QHBoxLayout(gbFachBem);
    mmoFachBem = new QPlainTextEdit(gbFachBem);
    // The remark is not typed here; it comes in through btnBearbClick, which puts the edited text
    // back.
    mmoFachBem->setReadOnly(true);
    mmoFachBem->setMaximumHeight(60);
    btnBearb = new QPushButton(QStringLiteral("Bearb."), gbFachBem);
    bLay->addWidget(mmoFachBem, 1);
    bLay->addWidget(btnBearb);
    aForm->addRow(gbFachBem);
    pcMain->addTab(aendern, QStringLiteral("Ändern"));

    auto *leeren = new QWidget(pcMain);
    auto *lForm = new QFormLayout(leeren);
    cbxLeeren = new QComboBox(leeren);
    // Filled in list order, because btnStartClick passes the box index straight on as the index
    // into LeerenAngaben.
    for (const TLeerenAngabe &a : LeerenAngaben())
        cbxLeeren->addItem(a.caption);
    // Adding items to an empty box selects the first one; taking that selection away forces a
    // deliberate choice before anything is cleared.
    cbxLeeren->setCurrentIndex(-1);
    lForm->addRow(QStringLiteral("Welche Angabe soll geleert werden?"), cbxLeeren);
    pcMain->addTab(leeren, QStringLiteral("Leeren"));
    haupt->addWidget(pcMain);

    btnStart = new QPushButton(QStringLiteral("Änderung durchführen"), this);
    btnStart->hide(); // the group window's run button starts it
    aussen->addWidget(btnStart);
    connect(btnStart, &QPushButton::clicked, this, &TFrm_FaecherAendern::btnStartClick);
    connect(btnBearb, &QPushButton::clicked, this, &TFrm_FaecherAendern::btnBearbClick);

    // These texts are fixed and need no database, so they are filled even without a connection.
    listen::Texte(cbxEpochenunterricht, kJaNeinLeer);
    listen::Texte(cbxAufZeugnis, kJaNeinLeer);
    listen::Texte(cbxZP10, kJaNeinLeer);
    if (m_k.con) {
        listen::Abschnitte(edSchulJahr, *m_k.con, m_k.rahmen.aktAbschnittID);
        listen::Faecher(edFach, *m_k.con, true);
        listen::Kursarten(ledKursart, *m_k.con, true);
        listen::Lehrer(edLehrer, *m_k.con, true);
        listen::Lehrer(ledLehrer2, *m_k.con, true);
        listen::Schulen(ledExterneSchule, *m_k.con, true);
        listen::Kursarten(ledKursartNeu, *m_k.con, true);
        listen::Faecher(lucbxFachNeu, *m_k.con, true);
    }
    // Without right 23 every action works on the current term.
    edSchulJahr->setEnabled(m_k.rechte.Darf(23));

    const TSchulForm sf = m_k.rahmen.sf;
    pnlZP10->setVisible(
        ZP10PanelSichtbar(sf, m_k.istZP10Jahrgang, m_k.rahmen.aktAbschnitt, m_k.rahmen.anzahlAbschnitte));
    lblZP10->setText(ZP10Beschriftung(sf));
    // The panel and its content follow separate rules: for sfBK in the last term of a ZP10 year
    // the panel is shown while label and box are hidden.
    lblZP10->setVisible(ZP10BoxSichtbar(sf));
    cbxZP10->setVisible(ZP10BoxSichtbar(sf));
    gbTeamTeaching->setVisible(m_k.teamTeaching);
    gbFachBem->setVisible(m_k.zeigeFachMemo);
    const TGruppenHooks &h = GruppenHooks();
    // Both hooks are tested for being set before fachBemerkungVerfuegbar is called, as calling an
    // unset one would fail.
    btnBearb->setVisible(h.fachBemerkungVerfuegbar && h.fachBemerkungBearbeiten &&
                         h.fachBemerkungVerfuegbar());
    pcMain->setCurrentIndex(0);
}

TFachAendernEingabe TFrm_FaecherAendern::Eingabe() const
{
    TFachAendernEingabe e;
    e.Fach_ID = listen::SchluesselInt(edFach);
    e.Kursart = listen::SchluesselText(ledKursart);
    e.Lehrer_ID = listen::SchluesselInt(edLehrer);
    e.WStd = edWStd->text();
    const QVariant schule = listen::Schluessel(ledExterneSchule);
    // No school, or a key that is not a number, gives -1, which FachAenderungAus turns into 0.
    e.ExtSchulNr = schule.isValid() ? GanzzahlOder(schule.toString(), -1) : -1;
    e.Epochen = jaNeinFlag(cbxEpochenunterricht);
    e.KursartNeu = listen::SchluesselText(ledKursartNeu);
    e.AufZeugnis = jaNeinFlag(cbxAufZeugnis);
    e.neuFach_ID = listen::SchluesselInt(lucbxFachNeu);
    e.MahnungWeg = chbxMahnungWeg->isChecked();
    // isHidden reports the group's own setting, made in the constructor. isVisible would also be
    // false while the other tab page is in front or the window is not shown, and the second
    // teacher would then be lost.
    e.TeamTeaching = !gbTeamTeaching->isHidden();
    e.Lehrer2_ID = listen::SchluesselInt(ledLehrer2);
    e.WStd2 = edWStd2->text();
    // Either level can be hidden without the other, so both are tested; if one is, the flag stays
    // empty even when a choice sits in the box.
    e.ZP10 = !pnlZP10->isHidden() && !cbxZP10->isHidden() ? jaNeinFlag(cbxZP10) : QString();
    e.Bemerkung = mmoFachBem->toPlainText();
    return e;
}

void TFrm_FaecherAendern::btnBearbClick()
{
    const TGruppenHooks &h = GruppenHooks();
    if (!h.fachBemerkungBearbeiten)
        return;
    // The hook gets the present text and gives back the new one, or no value, in which case the
    // remark stays as it is.
    const std::optional<QString> text =
        h.fachBemerkungBearbeiten(edFach->currentText(), mmoFachBem->toPlainText(), m_k.rahmen.sf == sfG);
    if (!text)
        return;
    // A text of nothing but white space is stored as empty; any other text keeps its outer spaces.
    mmoFachBem->setPlainText(text->trimmed().isEmpty() ? QString() : *text);
}

void TFrm_FaecherAendern::btnStartClick()
{
    const int fach = listen::SchluesselInt(edFach);
    if (fach <= 0) {
        ui::MessageDialog(QStringLiteral("Kein Fach ausgewählt"), ui::mtError, ui::mbOK);
        return;
    }
    // Checked at each start, because faecherAendernStarten may have replaced the context since the
    // constructor enabled or disabled the box.
    const int sja = m_k.rechte.Darf(23) ? listen::SchluesselInt(edSchulJahr) : m_k.rahmen.aktAbschnittID;
    const QString schuljahr = edSchulJahr->currentText();
    const QString fachKrz = edFach->currentText();
    const QString kursart = listen::SchluesselText(ledKursart);
    // Page 1 is "Leeren" through the order of the addTab calls in the constructor; swapping the
    // pages there would swap the two actions here.
    if (pcMain->currentIndex() == 1) {
        const int angabe = cbxLeeren->currentIndex();
        if (angabe < 0) {
            ui::MessageDialog(QStringLiteral("Keine Angabe ausgewählt"), ui::mtError, ui::mbOK);
            return;
        }
        if (ui::MessageDialog(FrageLeeren(fachKrz, schuljahr), ui::mtConfirmation, ui::mbYesNo) != ui::mrYes)
            return;
        m_k.laufen(
            sja, [&](TGruppenAufruf &a) { return FachAngabeLeeren(a, fach, kursart, angabe); },
            windowTitle());
        return;
    }
    if (ui::MessageDialog(FrageAendern(fachKrz, schuljahr), ui::mtConfirmation, ui::mbYesNo) != ui::mrYes)
        return;
    // Built once, after the confirmation and before the run, so the run works with one fixed
    // change.
    const TFachAenderung aenderung = FachAenderungAus(Eingabe());
    const TSchulForm sf = m_k.rahmen.sf;
    m_k.laufen(
        sja,
        [&](TGruppenAufruf &a) {
            TLaufErgebnis e = FaecherAEndern(a, aenderung);
            // The renaming depends on the subject change: if that reports an error, the final-exam
            // subjects are left on the old subject.
            if (!e.fehler.isEmpty())
                return e;
            // fach is the old subject here. With no new subject chosen the call returns at once
            // with an empty result. Only its errors are merged, so the other values in e remain
            // those of the subject change.
            const TLaufErgebnis umbenannt = BKFaecherUmbenennen(a, sf, fach, aenderung.neuFach_ID);
            e.fehler << umbenannt.fehler;
            return e;
        },
        windowTitle());
}

namespace {

std::unique_ptr<QWidget> faecherAendernErzeugen(TGruppenAktion &engine)
{
    return std::make_unique<TFrm_FaecherAendern>(TGruppenKontext::AusEngine(engine));
}

// Starts a dialog that was built earlier, on the engine's present state. The context is made anew,
// while the boxes keep their entries and the user's choices. A widget of another class is ignored.
void faecherAendernStarten(QWidget &dialog, TGruppenAktion &engine)
{
    if (auto *d = qobject_cast<TFrm_FaecherAendern *>(&dialog)) {
        TGruppenKontext k = TGruppenKontext::AusEngine(engine);
        // These two flags are carried over because the constructor set the visible groups from
        // them. They have to be copied before the move below overwrites the old context.
        k.teamTeaching = d->Kontext().teamTeaching;
        k.zeigeFachMemo = d->Kontext().zeigeFachMemo;
        d->Kontext() = std::move(k);
        d->btnStartClick();
    }
}

} // namespace

TESSIL_GRUPPEN_DIALOG(gaFaechernDetailsAEndern, TFrm_FaecherAendern, faecherAendernErzeugen,
                      faecherAendernStarten);

} // namespace groups
