// Commands of the grade page of the current term: copy marked subjects into the student object's
// template and insert them into any student's term, assign a timetable (once group processing
// registers it), the assignments window and the legend of the grid's column titles.

#include <QAction>
#include <QEvent>
#include <QHBoxLayout>
#include <QMenu>
#include <QToolButton>

#include "core/datamodule/dm1.h"
#include "core/db/field.h"
#include "core/db/query.h"
#include "core/school/eigeneschule.h"
#include "mainwindow/card/abiturregeln.h"
#include "mainwindow/card/abiturseite.h"
#include "mainwindow/card/abschnittwechsel.h"
#include "mainwindow/card/notengitter.h"
#include "mainwindow/karteiseiten.h"
#include "mainwindow/schuelerkartei.h"
#include "mainwindow/startprozesse.h"
#include "masterdata/faecherkopieren.h"
#include "masterdata/kurspruefer.h"
#include "masterdata/schulfach.h"
#include "students/dm2.h"
#include "students/schueler.h"
#include "students/schuelerabhaengigedaten.h"
#include "ui/msgdialog.h"

namespace mainwindow {

// The group action that assigns a timetable; hidden until group processing registers it.
inline constexpr const char *GruppeStundentafelnZuweisen = "TGruppenAktion.gaStundentafelnZuweisen";

namespace {

// Null, closed or empty data sets, unknown fields and null values all give empty text. Callers
// convert the result with toInt() or toLongLong(), so a missing ID arrives as 0.
QString ldText(db::Dataset *d, const char *feld)
{
    const db::Field *f = d && d->isActive() && !d->isEmpty() ? d->findField(QString::fromLatin1(feld)) : nullptr;
    return f && !f->isNull() ? f->asString() : QString();
}

// A button whose enabling, set by the term's rule, goes on to the command it runs.
class TKopierKnopf : public QToolButton
{
public:
    TKopierKnopf(QAction *befehl, QWidget *parent) : QToolButton(parent), m_befehl(befehl) {}

protected:
    void changeEvent(QEvent *e) override
    {
        // The base class handles the change first. The command then takes over the button's state,
        // so disabling the button also disables the entry in the grid's pop-up menu, which is the
        // same action.
        QToolButton::changeEvent(e);
        if (e->type() == QEvent::EnabledChange)
            m_befehl->setEnabled(isEnabled());
    }

private:
    QAction *m_befehl;
};

// Command bar of the subject page. Copying stores the term and the marked subjects in
// AktSchueler->FachKopierInfo, and inserting later reads them from there; an Abschnitt_ID above 0
// is the sign that the template is filled. The timetable and assignment commands only start
// dialogs registered under a name. Einrichten must run before the commands are useful, because it
// finds the grid that supplies the selection and stores the card that answers the editing rules.
class TLeistungsdatenBefehle : public TKarteiSeitenInhalt
{
public:
    explicit TLeistungsdatenBefehle(QWidget *seite) : TKarteiSeitenInhalt(seite)
    {
        setObjectName(QStringLiteral("pnlLDBefehle"));
        auto *lay = new QHBoxLayout(this);
        lay->setContentsMargins(0, 0, 0, 0);
        lay->addStretch(1);
        // Makes an action and, if knopf is set, a button for it. The button's name swaps the first
        // four characters for "btn": "Act_LD_StdTafelEinf" gives "btnLD_StdTafelEinf".
        const auto aktion = [this, lay](QAction *&a, const char *name, const QString &text, auto fn, bool knopf) {
            a = new QAction(text, this);
            a->setObjectName(QString::fromLatin1(name));
            connect(a, &QAction::triggered, this, fn);
            if (knopf) {
                auto *b = new QToolButton(this);
                b->setObjectName(QStringLiteral("btn") + QString::fromLatin1(name).mid(4));
                b->setDefaultAction(a);
                lay->addWidget(b);
            }
        };
        aktion(Act_LD_FaecherKopieren, "Act_LD_FaecherKopieren", QStringLiteral("Markierte Fächer kopieren"),
               [this] { FaecherKopieren(); }, false);
        // every subject of the term, marked or not; the term's rule enables the button, and the
        // pop-up's command with it
        auto *alle = new TKopierKnopf(Act_LD_FaecherKopieren, this);
        alle->setObjectName(QStringLiteral("btnFaecherKopieren"));
        alle->setText(QStringLiteral("Fächer kopieren"));
        // Selecting comes before triggering because the command copies whatever is marked at that
        // moment. The pop-up entry runs the same action without this step and so copies just the
        // user's own selection.
        connect(alle, &QToolButton::clicked, this, [this] {
            if (m_gitter)
                m_gitter->grdAktHj->selectAll();
            Act_LD_FaecherKopieren->trigger();
        });
        lay->addWidget(alle);
        aktion(Act_LD_FaecherEinfuegen, "Act_LD_FaecherEinfuegen", QStringLiteral("Fächer einfügen"),
               [this] { FaecherEinfuegen(); }, true);
        aktion(Act_LD_StdTafelEinf, "Act_LD_StdTafelEinf", QStringLiteral("Stundentafel zuweisen"),
               [this] { StundentafelZuweisen(); }, true);
        aktion(Act_LD_ZuweisungenMachen, "Act_LD_ZuweisungenMachen", QStringLiteral("Zuweisungen durchführen"),
               [this] { ZuweisungenMachen(); }, true);
        aktion(Act_LD_TitelInfo, "Act_LD_TitelInfo", QStringLiteral("Info"),
               [] { ui::MessageDialog(LeistungsdatenTitelLegende(), ui::mtInformation, ui::mbOK); }, true);
        setSizePolicy(QSizePolicy::Preferred, QSizePolicy::Fixed);
    }

    void Einrichten(TSchuelerKartei &kartei) override
    {
        m_kartei = &kartei;
        // Takes the first grade grid among the contents of this page. The grid must already be
        // listed there when this runs, otherwise m_gitter stays null and the pop-up gets no
        // commands. The test for m_gitter also keeps a second call from adding the menu entries
        // twice.
        for (TKarteiSeitenInhalt *i : kartei.Inhalte(QStringLiteral("tsLD_Faecher")))
            if (auto *g = qobject_cast<TNotenGitterSeite *>(i); g && !m_gitter) {
                m_gitter = g;
                if (g->pumFaecher) {
                    g->pumFaecher->addSeparator();
                    g->pumFaecher->addAction(Act_LD_FaecherKopieren);
                    g->pumFaecher->addAction(Act_LD_FaecherEinfuegen);
                }
            }
        Zeigen();
    }

    void Zeigen() override
    {
        // Inserting depends on a filled template alone; whether the grades may be changed is
        // checked when the command runs.
        Act_LD_FaecherEinfuegen->setEnabled(AktSchueler && AktSchueler->FachKopierInfo.Abschnitt_ID > 0);
        // Hidden rather than disabled, since the command has no use until something is registered
        // under that name.
        Act_LD_StdTafelEinf->setVisible(StartDialogRegistriert(QString::fromLatin1(GruppeStundentafelnZuweisen)));
        // visibility by school form comes from the layout rules; without the window nothing opens,
        // and only where the user may change the term's subjects
        Act_LD_ZuweisungenMachen->setEnabled(FaecherAenderbar() &&
                                             StartDialogRegistriert(QStringLiteral("TFrm_Zuweisungen")));
    }

    // The subjects of the shown term may be changed (the term's edit rule after the lock).
    bool FaecherAenderbar() const { return m_kartei && AktAbschnittZustand(*m_kartei).FaecherBearbeitbar; }

    // The grades of the shown term may be changed: the grade rule for the term and no lock.
    bool NotenAenderbar() const
    {
        // Without a card, an open term, the school object or a student the answer is no. Otherwise
        // the card's rule decides from the term, its class and the student's lock field.
        db::Dataset *la = DM2 ? DM2->qrySchuelerLernabschnitte : nullptr;
        if (!m_kartei || !la || !la->isActive() || la->isEmpty() || !EigeneSchuleObj || !AktSchueler)
            return false;
        return KarteiNotenAenderbar(m_kartei->Umgebung(), ldText(la, "Schuljahresabschnitts_ID").toInt(),
                                    ldText(la, "Klassen_ID").toInt(), ldText(AktSchueler->Datenquelle(), "NotenGesperrt"));
    }

    // Only keys are stored, no grades or subject rows, so a later insertion works from the source
    // term as it is then. A new copy overwrites the previous template completely.
    void FaecherKopieren()
    {
        db::Dataset *la = DM2 ? DM2->qrySchuelerLernabschnitte : nullptr;
        if (!AktSchueler || !la || !la->isActive() || la->isEmpty())
            return;
        TSchuelerFachKopierInfo &v = AktSchueler->FachKopierInfo;
        v.Schueler_ID = ldText(AktSchueler->Datenquelle(), "ID").toInt();
        v.Abschnitt_ID = ldText(la, "ID").toInt();
        v.Schuljahresabschnitts_ID = ldText(la, "Schuljahresabschnitts_ID").toInt();
        // The selection is read from the grid as a text of IDs; without a grid the text is empty.
        v.Faecher = m_gitter ? m_gitter->MarkierteFaecherIDs() : QString();
        v.Gliederung = ldText(la, "ASDSchulgliederung");
        // Updates the insert command at once, as otherwise it would follow only at the next
        // Zeigen.
        Act_LD_FaecherEinfuegen->setEnabled(v.Abschnitt_ID > 0);
        ui::MessageDialog(QStringLiteral("Fächer in Kopiervorlage übernommen"), ui::mtInformation, ui::mbOK);
    }

    // Copies the subjects of the stored template into the term shown now. Both sides are described
    // by a TFachKopierInfo: the source comes from the template, the target from the current
    // student and term. Template, confirmation and right to change are checked before anything is
    // written, and the template is kept so that it can be inserted again elsewhere.
    void FaecherEinfuegen()
    {
        db::Dataset *la = DM2 ? DM2->qrySchuelerLernabschnitte : nullptr;
        if (!AktSchueler || !la || !la->isActive() || la->isEmpty() || AktSchueler->FachKopierInfo.Abschnitt_ID <= 0)
            return;
        if (ui::MessageDialog(QStringLiteral("Fächer einfügen?"), ui::mtConfirmation, ui::mbYesNo) != ui::mrYes)
            return;
        // The button's state does not reflect this right, so this check is what stops an insertion
        // into a locked term.
        if (!NotenAenderbar()) {
            ui::MessageDialog(QStringLiteral("Sie dürfen die Leistungsdaten dieses Schülers nicht ändern."),
                              ui::mtError, ui::mbOK);
            return;
        }
        const TSchuelerFachKopierInfo &v = AktSchueler->FachKopierInfo;
        const TFachKopierInfo alt{v.Schueler_ID, v.Abschnitt_ID, v.Schuljahresabschnitts_ID, v.Faecher, v.Gliederung};
        // The target carries no subject list; which subjects to copy is stated by the source.
        const TFachKopierInfo neu{ldText(AktSchueler->Datenquelle(), "ID").toInt(), ldText(la, "ID").toInt(),
                                  ldText(la, "Schuljahresabschnitts_ID").toInt(), QString(),
                                  ldText(la, "ASDSchulgliederung")};
        // The course checker is reset before the copier starts, so the run does not begin with the
        // checker's earlier state.
        if (TKursPruefer *k = KursPruefer())
            k->Reset();
        std::unique_ptr<TFachKopierer> kopierer = FachKopiererErzeugen(DM1 ? DM1->connection() : nullptr);
        // Without a copier the count is 0 and ends in the same error message as a run that copied
        // nothing.
        const int anzahl = kopierer ? kopierer->FaecherKopieren(alt, neu, false, true, true, true, false) : 0;
        if (anzahl <= 0) {
            ui::MessageDialog(QStringLiteral("Es konnten keine Fächer eingefügt werden"), ui::mtError, ui::mbOK);
            return;
        }
        // The copier was given only the connection and the keys, not the loaded grades, so these
        // are read again before success is reported.
        if (AktSchueler->Leistungen)
            AktSchueler->Leistungen->RefreshDatenQuelle();
        ui::MessageDialog(QStringLiteral("Es wurden %1 Fächer erfolgreich eingefügt").arg(anzahl), ui::mtInformation,
                          ui::mbOK);
    }

    void StundentafelZuweisen()
    {
        db::Dataset *la = DM2 ? DM2->qrySchuelerLernabschnitte : nullptr;
        if (!AktSchueler || !la || !la->isActive() || la->isEmpty())
            return;
        // The school form only chooses the wording of the title. BK and SB name the vocational
        // class, other forms the year: ASDJahrgang "07" gives "Verfügbare Stundentafeln für
        // Jahrgang 07". Without a school object sfG is assumed, which leads to the year as well.
        const TSchulForm sf = EigeneSchuleObj ? EigeneSchuleObj->SF() : sfG;
        const QString titel = sf == sfBK || sf == sfSB
                                  ? QStringLiteral("Verfügbare Stundentafeln für Fachklasse ") + ldText(la, "FachKlasse")
                                  : QStringLiteral("Verfügbare Stundentafeln für Jahrgang ") + ldText(la, "ASDJahrgang");
        StartDialogAufrufen(QString::fromLatin1(GruppeStundentafelnZuweisen),
                            {{QStringLiteral("Schueler_ID"), ldText(AktSchueler->Datenquelle(), "ID").toLongLong()},
                             {QStringLiteral("Titel"), titel},
                             {QStringLiteral("Schuljahresabschnitts_ID"), ldText(la, "Schuljahresabschnitts_ID").toLongLong()}});
        // The grades are read again whatever the dialog did, since its result is not evaluated
        // here.
        if (AktSchueler->Leistungen)
            AktSchueler->Leistungen->RefreshDatenQuelle();
    }

    void ZuweisungenMachen()
    {
        // The action's enabled state dates from the last Zeigen, so the rule is asked again at the
        // moment of use.
        if (!FaecherAenderbar()) {
            ui::MessageDialog(QStringLiteral("Sie dürfen die Leistungsdaten dieses Schülers nicht ändern."),
                              ui::mtError, ui::mbOK);
            return;
        }
        db::Dataset *la = DM2 ? DM2->qrySchuelerLernabschnitte : nullptr;
        // The subject order is set before the window opens. SekStufe "SII" selects sorting 3; any
        // other value, including an empty one when no term is open, selects 2.
        if (TSchulFach *f = FachObjekt())
            f->SortierungNeu(ldText(la, "SekStufe") == QLatin1String("SII") ? 3 : 2);
        // Without a student object ldText gives empty text, so the dialog receives 0 as the ID.
        StartDialogAufrufen(QStringLiteral("TFrm_Zuweisungen"),
                            {{QStringLiteral("Schueler_ID"), ldText(AktSchueler ? AktSchueler->Datenquelle() : nullptr, "ID").toLongLong()}});
    }

    QAction *Act_LD_FaecherKopieren = nullptr, *Act_LD_FaecherEinfuegen = nullptr, *Act_LD_StdTafelEinf = nullptr,
            *Act_LD_ZuweisungenMachen = nullptr, *Act_LD_TitelInfo = nullptr;

private:
    // Both pointers are borrowed from the card and are null until Einrichten has run; m_gitter may
    // stay null after it, so it is tested before use.
    TSchuelerKartei *m_kartei = nullptr;
    TNotenGitterSeite *m_gitter = nullptr;
};

} // namespace

} // namespace mainwindow

TESSIL_KARTEI_SEITE("tsLD_Faecher", 15, mainwindow::TLeistungsdatenBefehle);
