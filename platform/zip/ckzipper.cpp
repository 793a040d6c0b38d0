/*
 * Builds a zip archive with libzip from files on disk and byte arrays in memory, encrypted with
 * AES-256 if there is a password. ZipFiles settles the password and checks for AES before it opens
 * the archive, then adds Files, then the entries queued by AddEntry, and closes. libzip reads the
 * contents at the close, so files and bytes must stay unchanged until then. A failure returns
 * false and leaves its message in m_error.
 */
#include "platform/zip/ckzipper.h"

#include <QFile>
#include <QFileInfo>

#include <zip.h>

#include "core/util/secrets.h"

// Only queues the entry. ZipFiles does not empty the queue, so a second call packs it again.
void TCKZipper::AddEntry(const QString &name, const QByteArray &bytes)
{
    m_entries.append({name, bytes});
}

// The 1 asks about encrypting rather than decrypting.
bool TCKZipper::AesSupported()
{
    return zip_encryption_method_supported(ZIP_EM_AES_256, 1) != 0;
}

bool TCKZipper::ZipFiles(const QString &archiveName)
{
    m_error.clear();
    QString password;
    if (PasswordMode == pwmDefault) {
        password = util::ArchivePassword();
        if (password.isEmpty()) {
            m_error = QStringLiteral(
                          "Für verschlüsselte Archive ist kein Standardkennwort eingestellt (Einstellung "
                          "\"ArchivePassword\" in secrets.ini oder im Abschnitt Secrets von ADMIN.INI). "
                          "Das Archiv \"%1\" wurde nicht erstellt.")
                          .arg(archiveName);
            return false;
        }
    } else if (PasswordMode == pwmCustom) {
        password = Password;
    }
    // An empty password gives an unencrypted archive; pwmDefault has already returned in that
    // case.
    const bool encrypt = !password.isEmpty();
    if (encrypt && !AesSupported()) {
        m_error =
            QStringLiteral("Die Zip-Bibliothek dieses Systems kann keine mit AES-256 verschlüsselten Archive "
                           "schreiben. Das Archiv \"%1\" wurde nicht erstellt.")
                .arg(archiveName);
        return false;
    }

    int code = 0;
    // ZIP_TRUNCATE ignores the contents of an existing archive, so old entries are not carried
    // over.
    zip_t *za = zip_open(QFile::encodeName(archiveName).constData(), ZIP_CREATE | ZIP_TRUNCATE, &code);
    if (!za) {
        // Without a handle the text has to come from the code.
        zip_error_t e;
        zip_error_init_with_code(&e, code);
        m_error = QStringLiteral("Das Archiv \"%1\" kann nicht angelegt werden: %2")
                      .arg(archiveName, QString::fromLocal8Bit(zip_error_strerror(&e)));
        zip_error_fini(&e);
        return false;
    }
    const QByteArray pw = password.toUtf8();
    // Callers build the text first, while za still exists for zip_strerror; zip_discard then frees
    // it.
    const auto fail = [&](const QString &text) {
        m_error = text;
        // Nothing has been written yet: libzip writes only on close.
        zip_discard(za);
        return false;
    };
    const auto add = [&](const QString &name, zip_source_t *src) -> bool {
        if (!src)
            return false;
        // A later entry replaces an earlier one of the same name: /a/x.txt and /b/x.txt both
        // become x.txt, and the second stays.
        const zip_int64_t idx =
            zip_file_add(za, name.toUtf8().constData(), src, ZIP_FL_ENC_UTF_8 | ZIP_FL_OVERWRITE);
        if (idx < 0) {
            // libzip takes over the source only on success.
            zip_source_free(src);
            return false;
        }
        return !encrypt ||
               zip_file_set_encryption(za, zip_uint64_t(idx), ZIP_EM_AES_256, pw.constData()) == 0;
    };
    for (const QString &f : std::as_const(Files)) {
        const QFileInfo fi(f);
        if (!fi.isFile() || !fi.isReadable())
            return fail(
                QStringLiteral("Die Datei \"%1\" kann nicht in das Archiv aufgenommen werden.").arg(f));
        if (!add(fi.fileName(), zip_source_file(za, QFile::encodeName(f).constData(), 0, 0)))
            return fail(QStringLiteral("Die Datei \"%1\" kann nicht in das Archiv aufgenommen werden: %2")
                            .arg(f, QString::fromLocal8Bit(zip_strerror(za))));
    }
    // The bytes stay in m_entries until the archive is closed.
    for (const auto &[name, bytes] : std::as_const(m_entries))
        if (!add(name, zip_source_buffer(za, bytes.constData(), zip_uint64_t(bytes.size()), 0)))
            return fail(QStringLiteral("Der Eintrag \"%1\" kann nicht in das Archiv aufgenommen werden: %2")
                            .arg(name, QString::fromLocal8Bit(zip_strerror(za))));
    if (zip_close(za) != 0)
        return fail(QStringLiteral("Das Archiv \"%1\" kann nicht geschrieben werden: %2")
                        .arg(archiveName, QString::fromLocal8Bit(zip_strerror(za))));
    return true;
}
