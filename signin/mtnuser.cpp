/*
 * Signs a program user in and then answers who that is and what they may do. Login finds a
 * connection, loads the users with GetUsers, runs the password dialog and, on success, sets the
 * rights, records the login and reads the classes. Name, admin flag and teacher number are looked
 * up through FID in FUserList on each call, so they are empty, false or 0 until Login has set
 * both. Hashes are read from the database, while password changes and mail settings go through the
 * REST handler.
 */
#include "signin/mtnuser.h"

#include <QCoreApplication>
#include <QDir>
#include <QFileInfo>
#include <QLineEdit>

#include "core/db/connection.h"
#include "core/db/connector.h"
#include "core/rest/resthandler.h"
#include "core/util/installpaths.h"
#include "core/util/registry.h"
#include "core/util/startmodules.h"
#include "signin/databasechoice.h"
#include "signin/loginwindow.h"
#include "signin/passwordchange.h"
#include "signin/passwordhash.h"
#include "ui/modalhook.h"
#include "ui/msgdialog.h"

TMtnUser *MtnUser = nullptr;

TMtnUser *createMtnUser()
{
    // Repeated calls return the same object, so the start module and other callers can both use
    // this without making a second user.
    if (!MtnUser)
        MtnUser = new TMtnUser;
    return MtnUser;
}

void destroyMtnUser()
{
    delete MtnUser;
    // Back to null so that a later createMtnUser builds a new object instead of returning the
    // freed one.
    MtnUser = nullptr;
}

TESSIL_START_MODULE(
    "MtnUsers", [] { createMtnUser(); }, destroyMtnUser);

namespace {

const QString kNoUsersMessage =
    QStringLiteral("Keine Benutzer definiert: Die Datenbank enthält keine Programmbenutzer. Bitte richten "
                   "Sie zuerst über die "
                   "Einrichtung der Datenbank (Ovrak-Server) einen Administrator mit Kennwort ein.");

QString fileNameWithoutExt(const QString &path)
{
    // Cuts at the first dot, not the last: "Nord.alt.CON" gives "Nord". A name without a dot comes
    // back whole.
    const QString name = QFileInfo(path).fileName();
    const int dot = name.indexOf(QLatin1Char('.'));
    return dot < 0 ? name : name.left(dot);
}

} // namespace

// The mail data exists from the start because EMailDaten and GetMailSettings dereference it
// without a null check.
TMtnUser::TMtnUser() : FEmaildaten(std::make_unique<rest::TBenutzerEmailDaten>()) {}

TMtnUser::~TMtnUser()
{
    // Only a connection that Login made itself is closed here; one that came in through
    // setConnector belongs to the caller and stays open.
    if (!FExternalConnection && m_ownConnection)
        m_ownConnection->close();
}

// Passing null drops the outside connector, and the next Login then builds its own. The connector
// must outlive its use here, since only the pointer is kept.
void TMtnUser::setConnector(TTessilConnector *connector)
{
    FConnector = connector;
    FConnection = connector ? connector->Connection() : nullptr;
    FExternalConnection = connector != nullptr;
}

// The text goes either to a dialog or to FErrMsg, not to both: with show set, ErrorMessage() does
// not return it.
void TMtnUser::message(const QString &text, bool show)
{
    if (show)
        ui::MessageDialog(text, ui::mtError, ui::mbOK);
    else
        FErrMsg = text;
}

// Returns a pointer into FUserList, or null when FID is not in the list. GetUsers rebuilds that
// list, so do not keep the pointer across a call to it.
const TUserData *TMtnUser::current() const
{
    const int i = LocateUserID(FID);
    return i < 0 ? nullptr : &FUserList[i];
}

QString TMtnUser::AnzeigeName() const
{
    const TUserData *u = current();
    return u ? u->AnzeigeName : QString();
}

QString TMtnUser::Loginname() const
{
    const TUserData *u = current();
    return u ? u->LoginName : QString();
}

QString TMtnUser::KennwortHash() const
{
    // Read from the database on each call, so a password changed in the meantime is seen. It is
    // empty when nobody is set or the connection is closed.
    return current() ? readHash(FID) : QString();
}

bool TMtnUser::IsAdmin() const
{
    const TUserData *u = current();
    return u && u->IsAdmin;
}

int TMtnUser::Lehrer_ID() const
{
    const TUserData *u = current();
    return u ? u->Lehrer_ID : 0;
}

int TMtnUser::Login(int MaxRetry, bool ShowMsg, const QString &DefaultUserName)
{
    FErrMsg.clear();
    // Without an outside connector Login makes its own pair. The connector works on the
    // connection, so the connection is created first; as the later member, the connector is also
    // destroyed first.
    if (!FConnector) {
        m_ownConnection = std::make_unique<db::Connection>();
        m_ownConnector = std::make_unique<TTessilConnector>(m_ownConnection.get());
        FConnector = m_ownConnector.get();
        FExternalConnection = false;
    }
    FConnection = FConnector->Connection();
    // A second call while signed in shows no dialog and reloads nothing.
    if (FLoggedIn)
        return 1;

    // The file is searched for only when neither a file nor a connection string was set
    // beforehand.
    if (FConnectionFile.isEmpty() && FConnectionString.isEmpty() && !GetConnectionFile())
        return -3;

    // Skipped only when a connection string is set and the connection is already open. Otherwise
    // the file is handed over if it differs from the connector's, and Connect runs only on a
    // closed connection.
    if (FConnectionString.isEmpty() || !FConnection->isOpen()) {
        if (!FConnectionFile.isEmpty() && FConnector->ConnectionFile() != FConnectionFile)
            FConnector->setConnectionFile(FConnectionFile);
        FDBFormat = FConnector->DBFormat;
        FConnection = FConnector->Connection();
        if (!FConnection->isOpen() && !FConnector->Connect()) {
            FErrMsg = FConnector->ErrorMessage();
            return -3;
        }
    }

    // Fetches the school number early; the value is cached, so the call after a successful sign-in
    // normally costs no query.
    SchulnrErmitteln();
    if (GetUsers() == 0) {
        // No account with an empty password is made here: the setup must create the first one.
        message(kNoUsersMessage, ShowMsg);
        return -8;
    }

    // The result starts as cancelled, and attempts counts failed entries only; closing the dialog
    // does not raise it.
    FKennwort.clear();
    int result = -6;
    int attempts = 0;
    {
        TfmMtnUserPassword dialog;
        dialog.setDatenschutzZeigen(FZeigeDatenschutz);
        // With a single user who has no stored hash, that login name is filled in. This is only a
        // convenience for typing: the check further down still refuses an empty hash.
        if (FUserList.size() == 1 && hashIsEmpty(FUserList.first().ID)) {
            dialog.setBenutzer(FUserList.first().LoginName);
            dialog.setKennwort(QString());
        } else if (!DefaultUserName.isEmpty()) {
            dialog.setBenutzer(DefaultUserName);
        } else {
            util::RegInit();
            QString last = util::RegReadCurrentString(QStringLiteral("LastUser"), QStringLiteral("Admin"));
            // An empty registry value also falls back to "Admin"; the default passed to the read
            // call is not relied on for that case.
            dialog.setBenutzer(last.isEmpty() ? QStringLiteral("Admin") : last);
        }

        // One round per entry. The password field is emptied each time, while the login name stays
        // as typed.
        for (;;) {
            dialog.setKennwort(QString());
            if (ui::execModal(&dialog) != QDialog::Accepted) {
                result = -6;
                break;
            }
            FKennwort = dialog.Kennwort();
            const int index = LocateUserName(dialog.Benutzer());
            if (index < 0) {
                ++attempts;
                message(QStringLiteral("Ungültiger Loginname"), ShowMsg);
                result = -1;
            } else {
                const TUserData &user = FUserList[index];
                // FID is set before the password is checked, so it names the tried user even on
                // failure. The failure branch below must therefore reset it to -1.
                FID = user.ID;
                // An empty or unreadable stored hash never accepts a password.
                if (!signin::BcryptCheck(FKennwort, readHash(user.ID))) {
                    ++attempts;
                    message(QStringLiteral("Ungültiges Kennwort"), ShowMsg);
                    result = -2;
                } else if (user.Privileges.isEmpty()) {
                    // A correct password without any right ends the loop at once, since trying
                    // again would not help. Setting attempts to 1 makes sure the refusal message
                    // below appears.
                    attempts = 1;
                    result = -2;
                    break;
                } else {
                    FKompetenzListe = user.Privileges;
                    FKompetenzen.reset();
                    // "$" marks an administrator. For "$" alone mid(2) is empty and FKompetenzen
                    // stays null, which Darf reads as every right. A text such as "$;5;9" would
                    // give the list 5 and 9, and "12;40" without the mark gives 12 and 40.
                    if (FKompetenzListe.startsWith(QLatin1Char('$'))) {
                        const QString rest = FKompetenzListe.mid(2);
                        if (!rest.isEmpty())
                            FKompetenzen = std::make_unique<QStringList>(rest.split(QLatin1Char(';')));
                    } else {
                        FKompetenzen = std::make_unique<QStringList>(FKompetenzListe.split(QLatin1Char(';')));
                    }
                    result = 0;
                    break;
                }
            }
            // Leaves after MaxRetry failures: with 3, the third wrong entry makes attempts 3 and
            // ends the loop. Zero or a negative value allows entries until the user cancels.
            if (!(MaxRetry <= 0 || attempts != MaxRetry))
                break;
        }
    }

    if (result < 0) {
        // Someone who cancels after wrong entries gets no refusal message, because the result is
        // then -6.
        if (attempts > 0 && result != -6)
            message(QStringLiteral("Sie sind nicht zugriffsberechtigt"), ShowMsg);
        // Removes all traces of the failed attempt. With file and string both empty, the next
        // Login goes through GetConnectionFile again.
        FID = -1;
        FKennwort.clear();
        FConnectionFile.clear();
        FConnectionString.clear();
    } else {
        FSchulnr = SchulnrErmitteln();
        // The user count is at least 1 here because an empty list returned -8 earlier, so success
        // is always positive.
        result = int(FUserList.size());
        FLoginTime = QDateTime::currentDateTime();
        util::RegInit();
        // Loginname() works here because FID and FUserList are both set by now.
        util::RegWriteCurrentString(QStringLiteral("LastUser"), Loginname());
        FLoggedIn = true;
        recordLogin();
        // Emptied first so that classes of a previously signed-in user do not remain. Users
        // without a teacher number keep an empty list.
        FKlassen_IDs.clear();
        if (Lehrer_ID() > 0)
            readClassList();
    }

    QCoreApplication::processEvents();
    // Comes after all queries of the sign-in, since recordLogin and readClassList still need the
    // open connection.
    if (!FExternalConnection && m_ownConnection)
        m_ownConnection->close();
    return result;
}

bool TMtnUser::LogOff()
{
    if (FConnector) {
        FConnectionFile.clear();
        FConnectionString.clear();
        FKompetenzen.reset();
        // Needs FID, which LogOff leaves set. FKompetenzen is null from here on, and only the
        // FLoggedIn test in Darf keeps that from meaning every right.
        recordLogoff();
        FLoggedIn = false;
    }
    return true;
}

bool TMtnUser::Darf(int id) const
{
    // Rights fail closed: nobody signed in, no right.
    if (!FLoggedIn)
        return false;
    if (!FKompetenzen)
        return true; // an administrator ("$") without a listed right
    if (id == -1 && FKompetenzen->isEmpty())
        return true;
    // Rights are held as text, so the number is converted before the search: 40 looks for "40".
    if (FKompetenzen->contains(QString::number(id)))
        return true;
    if (FKompetenzListe.startsWith(QLatin1Char('$')))
        return true;
    return IsAdmin();
}

// Counts how many of the ids the user holds and compares by the condition word. Holding 12 and 40,
// the ids 12 and 7 give held = 1: "AND" is false, "OR" and "XOR" are true. An id listed twice
// counts twice.
bool TMtnUser::Darf(const QList<int> &ids, const QString &Bedingung) const
{
    if (!FLoggedIn)
        return false;
    if (!FKompetenzen) {
        // Someone with every right holds all ids asked for, so exactly one is held only when
        // exactly one was asked.
        if (Bedingung == QLatin1String("XOR"))
            return ids.size() == 1;
        return true;
    }
    const bool all = FKompetenzListe.startsWith(QLatin1Char('$'));
    int held = 0;
    for (int id : ids) {
        if (all || FKompetenzen->contains(QString::number(id)))
            ++held;
    }
    if (Bedingung == QLatin1String("AND"))
        return held == ids.size();
    if (Bedingung == QLatin1String("OR"))
        return held > 0;
    if (Bedingung == QLatin1String("XOR"))
        return held == 1;
    // An unknown condition word grants nothing to a user with a rights list.
    return false;
}

bool TMtnUser::IstKlassenLehrerVon(int kl_id) const
{
    // Also true for classes of a department the user leads, since readClassList puts both kinds
    // into the same list.
    return FKlassen_IDs.contains(QString::number(kl_id));
}

// Reloads FUserList and returns its size. The result is 0 for a closed connection or a failed
// query as well as for an empty table, and Login treats these alike.
int TMtnUser::GetUsers()
{
    FUserList.clear();
    if (!FConnection || !FConnection->isOpen())
        return 0;
    // The hash column is left out on purpose: hashes are read for one user when a check needs it.
    db::ResultSet rows;
    if (!FConnection->select(
            QStringLiteral("select ID, Typ, TypID, credentialID, Benutzername, IstAdmin, "
                           "AnzeigeName from V_BenutzerDetails where Typ in (0,1) order by ID"),
            rows))
        return 0;
    const int cId = rows.indexOf(QStringLiteral("ID"));
    const int cTyp = rows.indexOf(QStringLiteral("Typ"));
    const int cTypId = rows.indexOf(QStringLiteral("TypID"));
    const int cCred = rows.indexOf(QStringLiteral("credentialID"));
    const int cName = rows.indexOf(QStringLiteral("Benutzername"));
    const int cAdmin = rows.indexOf(QStringLiteral("IstAdmin"));
    const int cAnzeige = rows.indexOf(QStringLiteral("AnzeigeName"));
    // Prepared once and reset and bound again for each user, instead of building a new statement
    // per row.
    auto rights = FConnection->prepare(QStringLiteral(
        "SELECT Kompetenz_ID from V_Benutzerkompetenzen WHERE Benutzer_ID=:U_ID ORDER BY Kompetenz_ID"));
    for (const QVariantList &row : rows.rows) {
        TUserData u;
        u.ID = row.value(cId).toInt();
        const int typ = row.value(cTyp).toInt();
        // TypID goes to one of two fields depending on Typ: for 0 it is Allgemein_ID, otherwise
        // Lehrer_ID, and the other field is 0. Login later uses Lehrer_ID > 0 to decide whether to
        // read classes.
        u.Lehrer_ID = typ != 0 ? row.value(cTypId).toInt() : 0;
        u.Allgemein_ID = typ == 0 ? row.value(cTypId).toInt() : 0;
        u.Credential_ID = row.value(cCred).toInt();
        u.LoginName = row.value(cName).toString();
        u.IsAdmin = row.value(cAdmin).toInt() != 0;
        u.AnzeigeName = row.value(cAnzeige).toString();
        if (u.IsAdmin) {
            // Administrators get the mark instead of a list, so their single rights are not
            // queried.
            u.Privileges = QStringLiteral("$");
        } else if (rights) {
            QStringList ids;
            rights->reset();
            rights->bind(QStringLiteral("U_ID"), u.ID);
            if (rights->exec()) {
                while (rights->next())
                    ids << QString::number(rights->value(0).toLongLong());
            }
            // Rights 12 and 40 become "12;40". If the statement cannot be prepared or run, the
            // text stays empty and Login refuses the user.
            u.Privileges = ids.join(QLatin1Char(';'));
        }
        FUserList << u;
    }
    return int(FUserList.size());
}

QString TMtnUser::readHash(int userId) const
{
    if (!FConnection || !FConnection->isOpen())
        return QString();
    return FConnection
        ->scalar(QStringLiteral("select PasswordHash from V_BenutzerDetails where ID=?"), {QVariant(userId)})
        .toString();
}

// Lets the database count instead of fetching the hash. Both null and an empty text count as
// empty; a closed connection answers false, as nothing is known then.
bool TMtnUser::hashIsEmpty(int userId) const
{
    if (!FConnection || !FConnection->isOpen())
        return false;
    const QVariant n = FConnection->scalar(
        QStringLiteral("select count(*) from V_BenutzerDetails where ID=? and (PasswordHash is null or "
                       "PasswordHash='')"),
        {QVariant(userId)});
    return n.toInt() > 0;
}

int TMtnUser::LocateUserName(const QString &name) const
{
    for (int i = 0; i < FUserList.size(); ++i) {
        // Login names match regardless of case, so "ANNA" finds "anna". If two differ only in
        // case, the one with the lower ID wins, because GetUsers sorts by ID.
        if (FUserList[i].LoginName.compare(name, Qt::CaseInsensitive) == 0)
            return i;
    }
    return -1;
}

int TMtnUser::LocateUserID(int id) const
{
    for (int i = 0; i < FUserList.size(); ++i) {
        if (FUserList[i].ID == id)
            return i;
    }
    return -1;
}

QString TMtnUser::KennwortHashVon(const QString &loginName) const
{
    const int i = LocateUserName(loginName);
    return i < 0 ? QString() : readHash(FUserList[i].ID);
}

QString TMtnUser::KennwortHashVon(int userId) const
{
    // An ID outside the loaded list gives an empty text without asking the database.
    return LocateUserID(userId) < 0 ? QString() : readHash(userId);
}

QString TMtnUser::AnzeigeNameVon(int userId) const
{
    const int i = LocateUserID(userId);
    return i < 0 ? QString() : FUserList[i].AnzeigeName;
}

QString TMtnUser::KennwortHashen(const QString &password)
{
    return signin::BcryptHash(password);
}

void TMtnUser::recordLogin()
{
    if (!FConnector || FID < 0 || !FConnection)
        return;
    // Failures here never stop the sign-in.
    FConnection->execute(QStringLiteral("delete from Logins where LI_UserID=? and LI_LogoffTime is null"),
                         {QVariant(FID)});
    FConnection->execute(QStringLiteral("insert into Logins (LI_UserID,LI_LoginTime) values (?,?)"),
                         {QVariant(FID), QVariant(FLoginTime)});
}

void TMtnUser::recordLogoff()
{
    if (!FConnector || FID < 0 || !FConnection || !FConnection->isOpen())
        return;
    FConnection->execute(
        QStringLiteral("update Logins set LI_LogoffTime=? where LI_UserID=? and LI_LogoffTime is null"),
        {QVariant(QDateTime::currentDateTime()), QVariant(FID)});
    // Midnight ten days ago: on the 20th, the user's rows from before the 10th at 0:00 are
    // deleted. Rows of other users are left alone.
    const QDateTime limit(QDate::currentDate().addDays(-10), QTime(0, 0));
    FConnection->execute(QStringLiteral("DELETE FROM Logins WHERE LI_UserID=? and LI_LoginTime<?"),
                         {QVariant(FID), QVariant(limit)});
}

// Collects class IDs from two sources, both limited to the school's current Schuljahresabschnitt:
// classes assigned in KlassenLehrer, then classes of departments the user leads. A failed query
// just adds nothing.
void TMtnUser::readClassList()
{
    const int t = Lehrer_ID();
    db::ResultSet rows;
    if (FConnection->select(
            QStringLiteral("SELECT KL.Klassen_ID FROM KlassenLehrer KL WHERE KL.Lehrer_ID=? AND "
                           "KL.Klassen_ID IN (SELECT K.ID FROM Klassen K, EigeneSchule S WHERE "
                           "K.Schuljahresabschnitts_ID=S.Schuljahresabschnitts_ID)"),
            rows, {QVariant(t)})) {
        for (const QVariantList &row : rows.rows) {
            const QString id = QString::number(row.value(0).toLongLong());
            if (!FKlassen_IDs.contains(id))
                FKlassen_IDs << id;
        }
    }
    // The second query starts with an empty result, so rows of the first are not read again.
    rows = {};
    if (FConnection->select(
            QStringLiteral(
                "select KL.Klassen_ID from EigeneSchule_Abt_Kl KL, EigeneSchule_Abteilungen AB, "
                "EigeneSchule S where AB.AbteilungsLeiter_ID=? and "
                "AB.Schuljahresabschnitts_ID=S.Schuljahresabschnitts_ID and KL.Abteilung_ID=AB.ID"),
            rows, {QVariant(t)})) {
        for (const QVariantList &row : rows.rows) {
            const QString id = QString::number(row.value(0).toLongLong());
            // A class that is both taught and part of the led department is entered once.
            if (!FKlassen_IDs.contains(id))
                FKlassen_IDs << id;
        }
    }
}

int TMtnUser::SchulnrErmitteln()
{
    // A known number is kept for the life of the object. 0 means not known yet, so a failed or
    // empty read is tried again on the next call.
    if (FSchulnr > 0)
        return FSchulnr;
    if (!FConnection || !FConnection->isOpen())
        return 0;
    db::ResultSet rows;
    if (!FConnection->select(QStringLiteral("select SchulNr from EigeneSchule"), rows)) {
        FErrMsg = FConnection->lastErrorText();
        return 0;
    }
    if (!rows.rows.isEmpty())
        FSchulnr = rows.rows.first().value(0).toInt();
    return FSchulnr;
}

// Needs FConnector to be set, which Login sees to before calling. A single file is taken without
// asking; with several, the user chooses. The outcome lands in FConnectionFile, FConnectionString
// and FDBName.
bool TMtnUser::GetConnectionFile()
{
    FCON_Dir = QDir(util::GetGroupDir()).filePath(QStringLiteral("Connection-Files"));
    QDir dir(FCON_Dir);
    const QStringList files = dir.entryList(
        {QStringLiteral("*.CON"), QStringLiteral("*.con"), QStringLiteral("*.Con")}, QDir::Files, QDir::Name);
    bool result = true;
    util::RegInit();
    if (files.isEmpty()) {
        ui::MessageDialog(
            QStringLiteral("Das Verzeichnis \"%1\" existiert nicht oder enthält keine "
                           "Datenbank-Konfigurationsdateien.\r\nDas Programm kann nicht gestartet "
                           "werden.")
                .arg(QDir::toNativeSeparators(FCON_Dir)),
            ui::mtError, ui::mbOK);
        return false;
    }
    if (files.size() == 1) {
        FConnectionFile = dir.filePath(files.first());
        FDBName = fileNameWithoutExt(FConnectionFile);
    } else {
        Tfrm_DatenbankwahlSimple chooser;
        const QString current = util::RegReadCurrentString(QStringLiteral("CurrentCON"));
        // The stored path is reduced to its bare name to preselect the last choice; "<Standard>"
        // stands for no file and preselects nothing.
        chooser.DBName = current == QLatin1String("<Standard>") ? QString() : fileNameWithoutExt(current);
        chooser.refill();
        result = ui::execModal(&chooser) == QDialog::Accepted;
        if (result && !chooser.Con_File.isEmpty()) {
            FConnectionFile = chooser.Con_File;
            FDBName = fileNameWithoutExt(FConnectionFile);
        }
    }
    if (!FConnectionFile.isEmpty()) {
        FConnector->setConnectionFile(FConnectionFile);
        // The connector derives the string from the file, so it is read back only after the file
        // was set. Any error text the connector then reports turns the result to false.
        FConnectionString = FConnector->ConnectionString();
        if (!FConnector->ErrorMessage().isEmpty()) {
            FErrMsg = FConnector->ErrorMessage();
            result = false;
        } else {
            FDBFormat = FConnector->DBFormat;
        }
    } else if (!FConnectionString.isEmpty()) {
        FConnector->setConnectionString(FConnectionString);
    }
    // Written even when the dialog was cancelled; without a file the entry becomes "<Standard>",
    // which the reading above understands.
    util::RegWriteCurrentString(QStringLiteral("CurrentCON"),
                                FConnectionFile.isEmpty() ? QStringLiteral("<Standard>") : FConnectionFile);
    return result;
}

bool TMtnUser::KennwortBearbeiten(int UserID, const QString &oldpw_hash, const QString &ALoginName,
                                  const QString &AUserName, bool ForceEnterOldPW, const QString &Titel)
{
    TFrmPasswordChange dialog;
    if (!Titel.isEmpty())
        dialog.setWindowTitle(Titel);
    dialog.FIgnoreCase = false;
    // Only when the old password is demanded does the dialog receive the old hash.
    if (ForceEnterOldPW)
        dialog.setOldPW_Hash(oldpw_hash);
    dialog.FMinQual = FMinQualityPW;
    dialog.FMinLength = FMinLengthPW;
    dialog.FUsername = AUserName;
    dialog.FLoginName = ALoginName;
    // Called once all rules and names are set on the dialog, and before it is shown.
    dialog.prepare();
    if (ui::execModal(&dialog) != QDialog::Accepted)
        return false;
    const QString newPassword = dialog.edNewPW1->text().trimmed();
    rest::TTessilRESTHandler *handler = m_rest ? m_rest : rest::RESTHandler;
    bool ok = false;
    // An empty password after trimming, or no handler, never reaches the server and ends in the
    // failure message below.
    if (!newPassword.isEmpty() && handler) {
        // Emptied so that the failure message lists only errors of this change.
        handler->FFehlerMeldungen.clear();
        ok = handler->BenutzerKennwortAendern(UserID, newPassword);
        // For the user's own account, the remembered password and the handler's credentials must
        // follow, or later server calls would still use the old one.
        if (ok && UserID == FID) {
            FKennwort = newPassword;
            handler->SetUserData(handler->Username(), newPassword);
        }
    }
    if (ok) {
        ui::MessageDialog(QStringLiteral("Kennwort geändert"), ui::mtInformation, ui::mbOK);
    } else {
        const QString lines = handler ? handler->FFehlerMeldungen.join(QStringLiteral("\r\n")) : QString();
        ui::MessageDialog(QStringLiteral("Kennwort konnte nicht geändert werden: %1").arg(lines), ui::mtError,
                          ui::mbOK);
    }
    return ok;
}

bool TMtnUser::KennwortAendernMarkiert() const
{
    if (!FLoggedIn || !FConnection || !FConnection->isOpen())
        return false;
    // A database of an earlier server has no mark: nothing to force then.
    return FConnection
               ->scalar(QStringLiteral("select KennwortAendern from V_BenutzerDetails where ID=?"),
                        {QVariant(FID)})
               .toInt() != 0;
}

bool TMtnUser::KennwortWechselErzwingen()
{
    // Reads the mark from the database; it is read again after the change, so a mark that is still
    // set counts as failure even if the dialog succeeded.
    if (!KennwortAendernMarkiert())
        return true;
    // The password just typed was set by someone else: the holder sets an own one before anything else.
    if (KennwortBearbeiten(FID, QString(), Loginname(), AnzeigeName(), false,
                           QStringLiteral("Eigenes Kennwort festlegen")) &&
        !KennwortAendernMarkiert())
        return true;
    LogOff();
    // Only after LogOff, because recordLogoff needs FID to close the row in Logins.
    FID = -1;
    FKennwort.clear();
    return false;
}

int TMtnUser::ConfirmPassword()
{
    TfmMtnUserPassword dialog;
    dialog.setWindowTitle(QStringLiteral("Kennwort erneut eingeben"));
    dialog.setBenutzer(Loginname());
    // The name is fixed, since only the signed-in user's own hash is compared. The result is 0 for
    // a match, 1 for a mismatch and -1 for cancel.
    dialog.edUser->setReadOnly(true);
    dialog.edPassword->setMaxLength(20);
    if (ui::execModal(&dialog) != QDialog::Accepted)
        return -1;
    // An empty stored hash confirms nothing.
    return signin::BcryptCheck(dialog.Kennwort(), KennwortHash()) ? 0 : 1;
}

void TMtnUser::GetMailSettings()
{
    // The handler gets the user's identity and password in the same object that it fills with the
    // settings; this is one reason FKennwort is kept after sign-in. Without a handler the settings
    // stay as they were.
    FEmaildaten->Benutzer_ID = FID;
    FEmaildaten->BenutzerName = Loginname();
    FEmaildaten->BenutzerKennwort = FKennwort;
    rest::TTessilRESTHandler *handler = m_rest ? m_rest : rest::RESTHandler;
    if (handler)
        handler->BenutzerEmailDatenHolen(*FEmaildaten);
}

bool TMtnUser::SaveMailSettings()
{
    rest::TTessilRESTHandler *handler = m_rest ? m_rest : rest::RESTHandler;
    // Sends the object that EMailDaten() hands out, so changes made through that reference are
    // what gets stored. False also when there is no handler.
    return handler && handler->BenutzerEmailDatenSpeichern(*FEmaildaten);
}
