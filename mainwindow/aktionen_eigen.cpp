// The actions of the table with logic of their own: users and password, the tools, help, the
// outside programs, the teacher-list filter, group pages and the student record actions.

#include <QAction>
#include <QApplication>
#include <QComboBox>
#include <QLineEdit>

#include "mainwindow/aktionstabelle.h"
#include "ui/msgdialog.h"

namespace mainwindow {

namespace {

QString aeLatin(const char *s)
{
    return QString::fromLatin1(s);
}

// Every name not listed gives Abbrechen, so the caller has to make sure first that the name
// belongs to a record button. recordAktion does this.
TNavKnopf knopfVon(const QString &name)
{
    if (name == QLatin1String("Act_SchuelerEd_Add"))
        return TNavKnopf::Einfuegen;
    if (name == QLatin1String("Act_SchuelerEd_Edit") || name == QLatin1String("actSchuelerBearbeiten"))
        return TNavKnopf::Bearbeiten;
    if (name == QLatin1String("Act_SchuelerEd_Delete"))
        return TNavKnopf::Loeschen;
    if (name == QLatin1String("Act_SchuelerEd_APply"))
        return TNavKnopf::Uebernehmen;
    return TNavKnopf::Abbrechen;
}

} // namespace

// A line edit reports editingFinished on Return or when it loses the focus. Triggering an action
// need not move the focus, so the text just typed might not have reached its receivers when a
// record is saved. The signal is therefore sent by hand, and only if the user changed the text.
void EingabeAbschliessen()
{
    QWidget *w = QApplication::focusWidget();
    // an editable pick list has the focus for its edit
    if (auto *c = qobject_cast<QComboBox *>(w); c && c->lineEdit())
        w = c->lineEdit();
    if (auto *e = qobject_cast<QLineEdit *>(w); e && e->isModified())
        emit e->editingFinished();
}

// Right 0 is open to everybody. A negative number leaves the action to administrators: they pass
// the second test, and for others the last line fails without asking the host.
bool AktionErlaubt(const TAktionsZeile &z, const TAktionsHost &host)
{
    if (z.recht == 0)
        return true;
    if (host.IstAdmin())
        return true;
    return z.recht > 0 && host.Darf(z.recht);
}

// Chooses the work by the action's object name. A handler in the table row comes before everything
// else, then the student record actions, the teacher filter and at last the chain of single names.
// A name that matches nowhere has no effect.
void TAktionsTabelle::eigeneLogik(const TAktionsZeile &z, QAction *a)
{
    const QString name = a->objectName();
    if (z.handler) {
        // A later module's handler (the row's right was tested by the caller).
        AktionsHandlerAufrufen(aeLatin(z.handler), a);
        return;
    }

    // The prefix sends a whole family of names on to recordAktion; the other three names belong
    // there too but do not carry it.
    if (name.startsWith(QLatin1String("Act_SchuelerEd_")) || name == QLatin1String("actSchuelerBearbeiten") ||
        name == QLatin1String("Act_Erzieherdaten_InZwischenablage") || name == QLatin1String("Act_Locked")) {
        recordAktion(name);
        return;
    }
    if (name.startsWith(QLatin1String("Act_Lehrer_Show"))) {
        lehrerFilter(name);
        return;
    }

    if (name == QLatin1String("Act_DatenAust_SchnittsTelleZadoraDado_Import")) {
        if (m_host.KeineNeueingabe())
            m_host.Nachricht(
                QStringLiteral(
                    "Zur Zeit ist kein Import möglich, da die Neuaufnahme von Schülern gesperrrt ist"),
                ui::mtInformation, ui::mbOK);
        else
            m_host.setMode(MODE_IMPORT_SCHNITTSTELLE);
    } else if (name == QLatin1String("Act_DatenAust_ExportInTextExcel_Vorlage_ImpExp")) {
        m_host.DialogAufrufen(
            QStringLiteral("TFrm_TextExportVorlagen"),
            {{QStringLiteral("Art"), QStringLiteral("EI")},
             {QStringLiteral("Caption"), QStringLiteral("Vorhanden Vorlagen f. Text-Export")}});
    } else if (name == QLatin1String("Act_DatenAust_InpOrtFromText_ExternProgrammStArt")) {
        // No shell: the fixed program of the program folder and one argument.
        const QString programm =
            ProgrammImOrdner(m_host.ProgrammOrdner(), QStringLiteral("ExternImport.exe"));
        // With an empty path nothing is started and nothing is said. The database name is part of
        // a single argument, so blanks in it do not split it.
        if (!programm.isEmpty())
            m_host.ProgrammStarten(programm, {QStringLiteral("-DB:") + m_host.DatenbankName()});
    } else if (name == QLatin1String("Act_Help_TeamViewer")) {
        const QString programm =
            ProgrammImOrdner(m_host.ProgrammOrdner(), QStringLiteral("Onlinesupport/TeamViewerQS.exe"));
        if (!programm.isEmpty())
            m_host.ProgrammStarten(programm, {});
    } else if (name == QLatin1String("Act_Help_OnlineDocumentation") ||
               name == QLatin1String("Act_Help_VersionInfo") || name == QLatin1String("Act_Help_Forum")) {
        // The number is the position in HilfeAdressen, whose key leads to the configured address.
        // Only the forum, number 2, goes through ForumAdresse; the other two use HilfeAdresse.
        const int nr = name == QLatin1String("Act_Help_OnlineDocumentation") ? 0
                       : name == QLatin1String("Act_Help_VersionInfo")        ? 1
                                                                             : 2;
        const QString wert = m_host.Einstellung(QString::fromLatin1(HilfeAdressen().at(nr).schluessel));
        const QUrl url = nr == 2 ? ForumAdresse(wert) : HilfeAdresse(wert);
        if (url.isValid())
            m_host.UrlOeffnen(url);
        else
            m_host.Nachricht(
                QStringLiteral("Für diese Hilfe ist keine gültige Internet-Adresse eingestellt."),
                ui::mtInformation, ui::mbOK);
    } else if (name == QLatin1String("Act_Help_ColorInfo")) {
        m_host.Nachricht(FarbLegende(m_host.Schulform()), ui::mtInformation, ui::mbOK);
    } else if (name == QLatin1String("Act_Extras_UsersManager") ||
               name == QLatin1String("Act_Extras_SQL_Enter")) {
        // Both change the database beyond any right: the administrator confirms the password first.
        const TMainFormMode ziel =
            name == QLatin1String("Act_Extras_SQL_Enter") ? MODE_SQL_EXECUTE : MODE_EDIT_USERS;
        // If the current mode cannot be left, the password is not even asked for.
        if (!m_host.ModusVerlassen(ziel))
            return;
        m_host.HideRightSide();
        // 0 means confirmed and is the only answer that changes the mode. A wrong password is
        // reported, a cancelled question ends silently.
        switch (m_host.KennwortBestaetigen()) {
        case 0:
            m_host.setMode(ziel);
            break;
        case 1:
            m_host.Nachricht(QStringLiteral("Falsches Kennwort"), ui::mtError, ui::mbOK);
            break;
        default: // cancelled
            break;
        }
    } else if (name == QLatin1String("Act_Extras_Password_Change")) {
        // The current mode has to be left and the undefined mode reached before the password
        // dialog opens; a refusal at either step ends the action.
        if (!m_host.ModusVerlassen(MODE_UNDEFINED))
            return;
        m_host.HideRightSide();
        if (!m_host.setMode(MODE_UNDEFINED))
            return;
        m_host.KennwortAendern();
    } else if (name == QLatin1String("Act_Extras_Unterrichts_Compare")) {
        // The comparison with the partner school has no work of its own: the entry stays
        // disabled from the session start on (central installations list it).
    } else if (name == QLatin1String("Act_Extras_AutoProcess_StArt")) {
        m_host.AutomatischeProzesseAusfuehren();
        m_host.WerkzeugeVerbergen();
    } else if (name == QLatin1String("Act_Extras_Fotos_Scale")) {
        m_host.FotosSkalieren();
        m_host.WerkzeugeVerbergen();
    } else if (name == QLatin1String("Act_Extras_Schulpflicht_Set")) {
        m_host.HideRightSide();
        m_host.SchulpflichtSetzen();
        // The list is read again because the step before may have changed the students it shows.
        m_host.SchuelerListeNeuLaden();
    } else if (name == QLatin1String("Act_Extras_PassNumbers_Delete")) {
        // Reloads only if the host reports that the deletion took place.
        if (m_host.AusweisnummernLoeschen())
            m_host.SchuelerListeNeuLaden();
    } else if (name == QLatin1String("Act_Extras_AufnahmeYear_Reset")) {
        m_host.AufnahmejahrZuruecksetzen();
        m_host.WerkzeugMenueFuellen();
    } else if (name == QLatin1String("Act_Extras_TransactionsLog_Activate")) {
        // The action's own check mark is the wanted state.
        transaktionsLog(a->isChecked());
    } else if (name == QLatin1String("Act_Extras_TransactionsLog_Show")) {
        if (!m_host.TransaktionsFehlerZeigen())
            m_host.Nachricht(QStringLiteral("Keine Transaktionsfehler vorhanden"), ui::mtInformation,
                             ui::mbOK);
        // Showing the errors also ends the logging, whether or not there were any.
        if (QAction *on = Aktion(QStringLiteral("Act_Extras_TransactionsLog_Activate")))
            on->setChecked(false);
        transaktionsLog(false);
    } else if (name == QLatin1String("Act_GroupProcesses_Main")) {
        m_host.RibbonSeiteAktivieren(QStringLiteral("tbpgGruppenprozesse"));
    } else if (name.startsWith(QLatin1String("Act_GroupProcesses_"))) {
        // Act_GroupProcesses_Main carries the same prefix and therefore has to be tested in the
        // branch before. Each entry gives the number and the page name for GruppenprozessStarten:
        // Abitur, for example, starts with 1 and "tsAbiAktionen". A name with the prefix but
        // without an entry does nothing.
        static const QHash<QString, std::pair<int, const char *>> seiten{
            {QStringLiteral("Act_GroupProcesses_Allgemein"), {1, "tsAllgemein"}},
            {QStringLiteral("Act_GroupProcesses_Abitur"), {1, "tsAbiAktionen"}},
            {QStringLiteral("Act_GroupProcesses_BKAbschluss"), {1, "tsBKAbschluss"}},
            {QStringLiteral("Act_GroupProcesses_Faecher"), {2, "tsFaecher"}},
            {QStringLiteral("Act_GroupProcesses_Teilleistungen"), {3, "tsTeilleistungen"}},
            {QStringLiteral("Act_GroupProcesses_Noten"), {4, "tsNoten"}},
            {QStringLiteral("Act_GroupProcesses_LernAbschnitte"), {5, "tsVersetzung"}}};
        const auto it = seiten.constFind(name);
        if (it != seiten.constEnd())
            m_host.GruppenprozessStarten(it->first, aeLatin(it->second));
    } else if (name == QLatin1String("Act_Katalog_Faecher_Eigenschaften")) {
        m_host.DialogAufrufen(QStringLiteral("TFrm_FaecherListe"), m_host.DialogArgumente(name));
    } else if (name == QLatin1String("Act_Print_GrundschulZeugnisseErzeugen") ||
               name == QLatin1String("Act_Print_GrundschulZeugnisseZuordnen")) {
        // Both actions open the same dialog and differ only in this argument: the name ending in
        // "Erzeugen" passes 68, the other one 90.
        const int modus = name.endsWith(QLatin1String("Erzeugen")) ? 68 : 90;
        m_host.DialogAufrufen(QStringLiteral("TFrm_ZeugnisZuordnung"), {{QStringLiteral("Modus"), modus}});
    } else if (name == QLatin1String("Act_RepOrts_ShowAsDetails") ||
               name == QLatin1String("Act_RepOrts_ShowAsList")) {
        // The two actions behave like a pair of radio buttons. Both marks are set from the name,
        // so triggering the view already chosen does not leave the pair without a mark.
        const bool details = name == QLatin1String("Act_RepOrts_ShowAsDetails");
        if (QAction *d = Aktion(QStringLiteral("Act_RepOrts_ShowAsDetails")))
            d->setChecked(details);
        if (QAction *l = Aktion(QStringLiteral("Act_RepOrts_ShowAsList")))
            l->setChecked(!details);
        m_host.FormularAktion(QStringLiteral("TFrm_ReportExplorer"), name);
    }
}

// Brings everything that depends on the logging state into line: the mark and caption of the
// switch, the visibility of the entry that shows the errors, and the host's setting. The tools
// menu is filled again last, when all of these are up to date.
void TAktionsTabelle::transaktionsLog(bool an)
{
    if (QAction *on = Aktion(QStringLiteral("Act_Extras_TransactionsLog_Activate"))) {
        // Setting the mark in code emits toggled but not triggered.
        on->setChecked(an);
        on->setText(TransaktionsLogCaption(on->text(), an));
    }
    if (QAction *show = Aktion(QStringLiteral("Act_Extras_TransactionsLog_Show")))
        show->setVisible(an);
    m_host.TransaktionsLogSetzen(an);
    m_host.WerkzeugMenueFuellen();
}

// Marks exactly the action with this name among the three filters and passes the name on to the
// teacher form, which gets it even if the mark was already there.
void TAktionsTabelle::lehrerFilter(const QString &name)
{
    const QStringList gruppe{QStringLiteral("Act_Lehrer_ShowVisible"),
                             QStringLiteral("Act_Lehrer_ShowErrors"), QStringLiteral("Act_Lehrer_ShowAll")};
    for (const QString &n : gruppe)
        if (QAction *a = Aktion(n))
            a->setChecked(n == name);
    m_host.FormularAktion(QStringLiteral("TFrm_LehrerBearbeiten"), name);
}

// Carries out the student record actions. Each branch first tests what may stop it, such as a
// missing right, a mode that cannot be entered or a question answered with no, and returns before
// anything is changed.
void TAktionsTabelle::recordAktion(const QString &name)
{
    // These two have no work here; the return keeps them out of the chain below.
    if (name == QLatin1String("Act_Locked") || name == QLatin1String("Act_SchuelerEd_RepOrts_Submenu_1"))
        return;
    // Read once, so that the rights test, the target record and the step after applying all refer
    // to the same mode.
    const TMainFormMode mode = m_host.Mode();
    if (name == QLatin1String("Act_SchuelerEd_Add") || name == QLatin1String("Act_SchuelerEd_Edit") ||
        name == QLatin1String("Act_SchuelerEd_Delete") || name == QLatin1String("Act_SchuelerEd_APply") ||
        name == QLatin1String("Act_SchuelerEd_Cancel") || name == QLatin1String("actSchuelerBearbeiten")) {
        const TNavKnopf knopf = knopfVon(name);
        // The student's rows: rights 11 and 12, deleting 13, as the layout enables the buttons.
        if (mode == MODE_Schueler && knopf != TNavKnopf::Abbrechen) {
            // Rights 11 and 12 are needed together. Somebody with just these two may add, edit and
            // apply but not delete, which takes 13 as well. Cancelling is left out of the test, so
            // a started change can be given up without any right.
            const bool darf = m_host.IstAdmin() || (m_host.Darf(11) && m_host.Darf(12) &&
                                                    (knopf != TNavKnopf::Loeschen || m_host.Darf(13)));
            if (!darf) {
                m_host.Nachricht(KeineBerechtigung(), ui::mtError, ui::mbOK);
                return;
            }
        }
        // Has to come before DatensatzAktion, or the field that still has the focus could be
        // missing from the saved record.
        if (knopf == TNavKnopf::Uebernehmen)
            EingabeAbschliessen();
        if (!DatensatzAktion(mode, knopf, m_host.DatensatzZiel(mode), m_host))
            return;
        // Reached only after the record action succeeded, so the name shown is that of the applied
        // record.
        if (knopf == TNavKnopf::Uebernehmen && mode == MODE_Schueler && m_host.SchuelerIstBK())
            m_host.SchuelerNameZeigen();
    } else if (name == QLatin1String("Act_SchuelerEd_IndData")) {
        if (!m_host.setMode(MODE_Schueler))
            return;
        // A card that already shows individual data stays open; otherwise the standard page is
        // brought up.
        if (!m_host.KarteZeigtIndividualdaten())
            m_host.ResetStandardPage();
    } else if (name == QLatin1String("Act_SchuelerEd_Filter")) {
        if (!m_host.setMode(MODE_FILTER_1))
            return;
        m_host.RibbonSeiteAktivieren(QStringLiteral("tbpgAuswahl"));
    } else if (name == QLatin1String("Act_SchuelerEd_Refresh")) {
        m_host.SchuelerListeNeuLaden();
    } else if (name == QLatin1String("Act_SchuelerEd_Clone")) {
        if (!m_host.NeuaufnahmeInAuswahl()) {
            m_host.Nachricht(QStringLiteral("Ein Schüler kann nur dupliziert werden, wenn in den aktuellen\n"
                                            "Auswahlbedingungen die Option \"Neuaufnahme\" enthalten ist"),
                             ui::mtInformation, ui::mbOK);
            return;
        }
        m_host.ResetStandardPage();
        // Yes copies the student and marks the copy as a duplicate, No copies without the mark,
        // and only Cancel stops the copying.
        const int antwort =
            m_host.Nachricht(QStringLiteral("Soll der neu angelegte Schüler als Duplikat markiert werden?"),
                             ui::mtConfirmation, ui::mbYesNoCancel);
        if (antwort == ui::mrCancel)
            return;
        m_host.SchuelerDuplizieren(antwort == ui::mrYes);
    } else if (name == QLatin1String("Act_SchuelerEd_Lock") ||
               name == QLatin1String("Act_SchuelerEd_Unlock")) {
        // Locking and unlocking need the same two rights as editing, and here they are tested in
        // every mode.
        if (!m_host.IstAdmin() && !(m_host.Darf(11) && m_host.Darf(12))) {
            m_host.Nachricht(KeineBerechtigung(), ui::mtError, ui::mbOK);
            return;
        }
        // Counted once before the question, because the number shapes the question and also
        // decides below whether several students are meant: 1 marked student passes false, 3 pass
        // true.
        const int markiert = m_host.MarkierteAnzahl();
        const bool sperren = name == QLatin1String("Act_SchuelerEd_Lock");
        // Only locking asks for confirmation; for unlocking the first operand is false and no
        // question appears.
        if (sperren && m_host.Nachricht(SperrFrage(markiert), ui::mtConfirmation, ui::mbYesNo) != ui::mrYes)
            return;
        m_host.SchuelerSperren(sperren, markiert > 1);
    } else if (name == QLatin1String("Act_Erzieherdaten_InZwischenablage")) {
        const QVariantMap zeile = m_host.ErzieherZeile();
        // Without a row the clipboard keeps its content.
        if (!zeile.isEmpty())
            m_host.InZwischenablage(ErzieherAdresseText(zeile));
    } else if (name == QLatin1String("Act_SchuelerEd_PrintSETTINGS")) {
        m_host.FensterDrucken();
    } else if (name == QLatin1String("Act_SchuelerEd_Notice")) {
        m_host.DialogAufrufen(QStringLiteral("TFrm_Wiedervorlage"), m_host.DialogArgumente(name));
    } else if (name == QLatin1String("Act_SchuelerEd_RepOrts_Main")) {
        reportsHaupt();
    } else if (name == QLatin1String("Act_SchuelerEd_RepOrts_Submenu_2")) {
        m_host.ReportNachricht(20, QStringLiteral("20$Schulbescheinigung"));
    } else if (name == QLatin1String("Act_SchuelerEd_RepOrts_Submenu_3")) {
        m_host.ReportNachricht(19, QStringLiteral("19$Stammblatt"));
    } else if (name == QLatin1String("Act_SchuelerEd_RepOrts_Submenu_4")) {
        standardFormulare();
    }
}

// The order of the tests matters. Quick access only shows the print buttons. Otherwise the action
// works as a switch: from either report mode it leads back to the students, and from any other
// mode it opens the reports the user may see.
void TAktionsTabelle::reportsHaupt()
{
    if (m_host.ReportQuickAccess()) {
        m_host.PrintButtonsZeigen();
        return;
    }
    const TMainFormMode mode = m_host.Mode();
    if (mode == MODE_REPORT || mode == MODE_REPORT_EXT) {
        m_host.setMode(MODE_Schueler);
        return;
    }
    // Right 31 opens the full report mode. Without it the user gets the standard forms, where
    // right 32 is tested.
    if (m_host.IstAdmin() || m_host.Darf(31))
        m_host.setMode(MODE_REPORT);
    else
        standardFormulare();
}

// Reached from reportsHaupt and directly from the fourth submenu entry, so it tests its right
// itself. Without right 32 it returns without a message.
void TAktionsTabelle::standardFormulare()
{
    if (!m_host.IstAdmin() && !m_host.Darf(32))
        return;
    // Asked before the report administration and the ribbon page are touched, so a refusal leaves
    // the window as it was. The mode itself changes last, when both are set.
    if (!m_host.ModusVerlassen(MODE_REPORT_EXT))
        return;
    m_host.ZustandPruefen();
    m_host.ReportVerwaltungSetzen(QLatin1Char('S'));
    m_host.RibbonSeiteAktivieren(QStringLiteral("tbpgReports"));
    m_host.setMode(MODE_REPORT_EXT);
}

} // namespace mainwindow
