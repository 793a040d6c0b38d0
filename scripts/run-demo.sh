#!/usr/bin/env bash
# Starts ovrak-server with the demo school on loopback and the program against it.
# The demo lives in ${TESSIL_DEMO_DIR:-~/.local/share/tessil-demo}: a private MariaDB server
# (multi-user operation), the server's data folder with its certificate, and the group folder
# with the connection file. The first run creates everything; later runs reuse it.
set -euo pipefail
build=${1:-build}
shift || true
cd "$(dirname "$0")/.."
build=$(cd "$build" && pwd)
server_bin=$build/server/ovrak-server
tessil_bin=$build/mainwindow/tessil
confile_bin=$build/mainwindow/tessil-confile
for b in "$server_bin" "$tessil_bin" "$confile_bin"; do
  [ -x "$b" ] || { echo "Fehlt: $b (zuerst bauen)" >&2; exit 1; }
done

demo=${TESSIL_DEMO_DIR:-${XDG_DATA_HOME:-$HOME/.local/share}/tessil-demo}
umask 077
mkdir -p "$demo/mariadb" "$demo/server" "$demo/group/Connection-Files"
free_port() { python3 -c 'import socket; s=socket.socket(); s.bind(("127.0.0.1",0)); print(s.getsockname()[1]); s.close()'; }

pids=()
cleanup() {
  for pid in "${pids[@]}"; do kill "$pid" 2>/dev/null || true; done
  for pid in "${pids[@]}"; do wait "$pid" 2>/dev/null || true; done
}
trap cleanup EXIT

# 1. MariaDB with the school databases.
user_opt=()
if [ "$(id -u)" -eq 0 ]; then user_opt=(--user=root); fi
sock=$demo/mariadb/mysqld.sock
if [ ! -d "$demo/mariadb/data/mysql" ]; then
  echo "MariaDB für die Demo wird eingerichtet ..."
  mariadb-install-db --no-defaults "${user_opt[@]}" --datadir="$demo/mariadb/data" \
      --auth-root-authentication-method=socket --skip-test-db >"$demo/mariadb/install.log" 2>&1
fi
db_port=$(free_port)
mariadbd --no-defaults "${user_opt[@]}" --datadir="$demo/mariadb/data" --socket="$sock" \
    --pid-file="$demo/mariadb/mysqld.pid" --port="$db_port" --bind-address=127.0.0.1 \
    --lower-case-table-names=1 --character-set-server=utf8mb4 --collation-server=utf8mb4_general_ci \
    --skip-name-resolve --innodb-buffer-pool-size=64M --log-error="$demo/mariadb/error.log" >/dev/null 2>&1 &
pids+=($!)
for _ in $(seq 1 150); do
  mariadb-admin --no-defaults --socket="$sock" -uroot ping >/dev/null 2>&1 && break
  sleep 0.2
done
mariadb-admin --no-defaults --socket="$sock" -uroot ping >/dev/null 2>&1 ||
  { echo "MariaDB startet nicht; siehe $demo/mariadb/error.log" >&2; exit 1; }
ovrak_pw_file=$demo/mariadb/ovrak.pw
if [ ! -s "$ovrak_pw_file" ]; then
  openssl rand -hex 16 >"$ovrak_pw_file"
  pw=$(head -1 "$ovrak_pw_file")
  mariadb --no-defaults --socket="$sock" -uroot <<SQL
CREATE USER IF NOT EXISTS 'ovrak'@'127.0.0.1' IDENTIFIED BY '$pw';
CREATE USER IF NOT EXISTS 'ovrak'@'localhost' IDENTIFIED BY '$pw';
GRANT ALL PRIVILEGES ON *.* TO 'ovrak'@'127.0.0.1' WITH GRANT OPTION;
GRANT ALL PRIVILEGES ON *.* TO 'ovrak'@'localhost' WITH GRANT OPTION;
SQL
fi

# 2. ovrak-server with the demo school (created on the first run). The Gymnasium unless
#    TESSIL_DEMO_SCHULFORM (or TESSIL_DEMO_SCHOOL_FORM) names another school form; each form has
#    its own schema. TESSIL_DEMO_HALBJAHR=1|2 chooses the current half-year of a new demo school.
form=${TESSIL_DEMO_SCHULFORM:-${TESSIL_DEMO_SCHOOL_FORM:-GY}}
form=${form^^}
case "$form" in
  GY) schema=tessil_demo; access=$demo/server/demo-zugang.txt ;;
  G|R|GE|BK|WB|BA) schema=tessil_demo_${form,,}; access=$demo/server/demo-zugang-$schema.txt ;;
  *) echo "Unbekannte Schulform \"$form\"; möglich sind G, R, GE, GY, BK, WB, BA." >&2; exit 2 ;;
esac
half_year=()
case "${TESSIL_DEMO_HALBJAHR:-}" in
  "") ;;
  1|2) half_year=(--halbjahr "$TESSIL_DEMO_HALBJAHR") ;;
  *) echo "TESSIL_DEMO_HALBJAHR muss 1 oder 2 sein." >&2; exit 2 ;;
esac
port_file=$demo/server/port
rm -f "$port_file"
"$server_bin" --data "$demo/server" --port 0 --port-file "$port_file" \
    --mariadb-host 127.0.0.1 --mariadb-port "$db_port" --mariadb-user ovrak \
    --mariadb-password-file "$ovrak_pw_file" --demo --school-form "$form" --demo-schema "$schema" \
    --students "${TESSIL_DEMO_STUDENTS:-900}" "${half_year[@]}" --empty-schema tessil_leer &
pids+=($!)
for _ in $(seq 1 1500); do
  [ -s "$port_file" ] && break
  kill -0 "${pids[-1]}" 2>/dev/null || { echo "ovrak-server ist nicht gestartet." >&2; exit 1; }
  sleep 0.2
done
[ -s "$port_file" ] || { echo "ovrak-server meldet keinen Port." >&2; exit 1; }
server_port=$(head -1 "$port_file")
cert=$demo/server/server.crt

# 3. The connection file of the demo school (password enciphered) and the program's settings:
#    the group folder and the server certificate the client trusts.
db_user=$(sed -n 's/^Datenbankbenutzer des Schemas: \([^ ]*\) \/ .*$/\1/p' "$access")
pw_tmp=$(mktemp "$demo/.dbpw.XXXXXX")
sed -n 's/^Datenbankbenutzer des Schemas: [^ ]* \/ \(.*\)$/\1/p' "$access" >"$pw_tmp"
# Only the chosen school's connection file, so that the program opens it without asking.
rm -f "$demo/group/Connection-Files/"tessil_demo*.con
"$confile_bin" --file "$demo/group/Connection-Files/$schema.con" --server 127.0.0.1 --port "$db_port" \
    --database "$schema" --user "$db_user" --password-file "$pw_tmp" \
    --ovrak-server "https://127.0.0.1:$server_port"
rm -f "$pw_tmp"
# The second, empty school database (no school yet: the program's setup wizard runs after signing
# in to it). Both connection files are there, so the program asks which database to open.
empty_schema=tessil_leer
empty_access=$demo/server/demo-zugang-$empty_schema.txt
empty_user=$(sed -n 's/^Datenbankbenutzer des Schemas: \([^ ]*\) \/ .*$/\1/p' "$empty_access")
pw_tmp=$(mktemp "$demo/.dbpw.XXXXXX")
sed -n 's/^Datenbankbenutzer des Schemas: [^ ]* \/ \(.*\)$/\1/p' "$empty_access" >"$pw_tmp"
"$confile_bin" --file "$demo/group/Connection-Files/$empty_schema.con" --server 127.0.0.1 --port "$db_port" \
    --database "$empty_schema" --user "$empty_user" --password-file "$pw_tmp" \
    --ovrak-server "https://127.0.0.1:$server_port"
rm -f "$pw_tmp"
# The shipped report templates, their grade-definition files and the report mails' texts reach the
# group folder as at every installation: the program lays them at the first start of a school
# without templates (from "Vorlagen/Reports" beside it).
# The admission confirmations, class-10 results and lesson distribution the server wrote for the demo, in the group
# folder where the main window's "Aufnahmebestätigungen importieren" opens.
for f in "$demo/server/"Aufnahmen_*.txt "$demo/server/"ZP10_*.txt "$demo/server/"UVD.TXT; do
  if [ -e "$f" ] && [ ! -e "$demo/group/${f##*/}" ]; then cp "$f" "$demo/group/"; fi
done
# The report explorer's demo files (a header, a subreport part, an RTF, a PDF and an ini file).
cp -rn reports/demo/explorer/. "$demo/group/Tessil-Reports/"
# The mail merge's letter template and field-mapping file in the group folder's "WordDoks", where the
# text export's template choice opens (made once by python3-docx; files already there are kept).
/usr/bin/python3 scripts/demo-worddoks.py "$demo/group/WordDoks" ||
  echo "Hinweis: Der Ordner $demo/group/WordDoks wurde nicht angelegt (python3-docx fehlt?)." >&2
# The statistics stand-in in the group folder's statistics folder, with a few open plausibility
# errors of demo teachers and students (made once; the teacher editor's error filter and the
# selection "Schüler mit Statistik-Fehlern" read it).
stat_file=$demo/group/Statistik/StatistikDB.sqlite
if [ ! -s "$stat_file" ]; then
  mkdir -p "$demo/group/Statistik"
  demo_sql() { mariadb --no-defaults --socket="$sock" -uroot -N -B "$schema" -e "$1"; }
  schulnr=$(demo_sql 'SELECT SchulNr FROM EigeneSchule' | tr -cd '0-9' || true)
  mapfile -t teacher_ids < <(demo_sql 'SELECT ID FROM K_Lehrer ORDER BY ID LIMIT 3' | tr -cd '0-9\n' || true)
  mapfile -t student_ids < <(demo_sql 'SELECT ID FROM Schueler WHERE Status=2 ORDER BY ID LIMIT 3' | tr -cd '0-9\n' || true)
  if [ -n "$schulnr" ] && [ "${#teacher_ids[@]}" -eq 3 ] && [ "${#student_ids[@]}" -eq 3 ]; then
    sqlite3 "$stat_file" <<SQL || true
CREATE TABLE VW_PLAUSIFEHLER (SCHUL_NR TEXT, SATZART TEXT, ID INTEGER, FEHLER TEXT, ERLEDIGT INTEGER,
  FEHLERTEXT TEXT);
INSERT INTO VW_PLAUSIFEHLER VALUES
  ('$schulnr', 'Lehrkraft', ${teacher_ids[0]}, 'L101', 0, 'Das Geburtsdatum liegt außerhalb des zulässigen Bereichs.'),
  ('$schulnr', 'Lehrkraft', ${teacher_ids[1]}, 'L214', 0, 'Die Pflichtstunden weichen von den erteilten Stunden ab.'),
  ('$schulnr', 'Lehrkraft', ${teacher_ids[1]}, 'L220', 1, 'Die Anrechnungsstunden überschreiten den Rahmen.'),
  ('$schulnr', 'Lehrkraft', ${teacher_ids[2]}, 'L305', 0, 'Für die Lehrkraft ist keine Lehrbefähigung angegeben.'),
  ('$schulnr', 'Schueler', ${student_ids[0]}, 'S112', 0, 'Das Einschulungsjahr passt nicht zum Geburtsdatum.'),
  ('$schulnr', 'Schueler', ${student_ids[1]}, 'S240', 0, 'Die Staatsangehörigkeit fehlt.'),
  ('$schulnr', 'LeistungsDaten', ${student_ids[1]}, 'F310', 0, 'Für das Fach ist keine Lehrkraft angegeben.'),
  ('$schulnr', 'LeistungsDaten', ${student_ids[2]}, 'F322', 1, 'Die Kursart passt nicht zum Jahrgang.');
SQL
  fi
  [ -s "$stat_file" ] || echo "Hinweis: Die Statistik-Ersatzdatei $stat_file wurde nicht angelegt." >&2
fi
# 4. The SMTP sink (Debian's python3 with aiosmtpd): every mail sent in the demo ends as an .eml
#    file in "$demo/mail". It speaks SMTPS with ovrak-server's certificate, which the program
#    trusts already, and takes the demo accounts' logins from the access file (a demo account's
#    SMTP password is its program password). The school's SMTP settings follow the sink's port.
mail_dir=$demo/mail
mkdir -p "$mail_dir"
smtp_users=$demo/server/smtp-konten.tsv
sed -n 's/^  \([^ ][^ ]*\) \/ \([^ ][^ ]*\)   (.*)$/\1\t\2/p' "$access" >"$smtp_users"
smtp_port_file=$demo/server/smtp-port
rm -f "$smtp_port_file"
/usr/bin/python3 scripts/smtp-sink.py --mail-dir "$mail_dir" --port-file "$smtp_port_file" --mode smtps \
    --cert "$cert" --key "$demo/server/server.key" --users-file "$smtp_users" >/dev/null &
pids+=($!)
for _ in $(seq 1 150); do
  [ -s "$smtp_port_file" ] && break
  kill -0 "${pids[-1]}" 2>/dev/null || break
  sleep 0.2
done
mail_note="Gesendete E-Mails (SMTP-Testempfänger): $mail_dir (*.eml)"
if [ -s "$smtp_port_file" ]; then
  smtp_port=$(head -1 "$smtp_port_file")
  admin_pw=$(sed -n 's/^  Admin \/ \([^ ][^ ]*\)   (.*)$/\1/p' "$access")
  # The password goes to curl through its standard input, never on a command line.
  if ! printf 'user = "Admin:%s"\n' "$admin_pw" |
      curl -sS -f --cacert "$cert" -K - -X PATCH -H 'Content-Type: application/json' \
        --data "{\"host\":\"127.0.0.1\",\"port\":$smtp_port,\"useStartTLS\":false,\"useTLS\":true}" \
        "https://127.0.0.1:$server_port/db/$schema/email/smtp/server/konfiguration" >/dev/null; then
    mail_note="Hinweis: Der SMTP-Port der Demo-Schule konnte nicht gesetzt werden (Admin-Kennwort geändert?)."
  fi
else
  mail_note="Hinweis: Der SMTP-Testempfänger startet nicht (python3-aiosmtpd fehlt?); E-Mails gehen nicht hinaus."
fi
# One teacher's grade-module files for "Noten-Import": the server's export as ".json" and the same data
# encrypted as ".nm3" by tessil-export (passwords through stdin and the environment, never the command line).
grade_dir=$demo/notendateien
export_bin=$build/exports/tessil-export
if [ -x "$export_bin" ] && [ ! -d "$grade_dir" ]; then
  mkdir -p "$grade_dir"
  teacher=$(mariadb --no-defaults --socket="$sock" -uroot -N -B "$schema" -e \
    "SELECT K.ID FROM K_Lehrer K JOIN SchuelerLeistungsdaten L ON L.Fachlehrer=K.Kuerzel ORDER BY K.ID LIMIT 1" \
    2>/dev/null | tr -cd '0-9' || true)
  admin_pw=$(sed -n 's/^  Admin \/ \([^ ][^ ]*\)   (.*)$/\1/p' "$access")
  if [ -n "$teacher" ]; then
    printf 'user = "Admin:%s"\n' "$admin_pw" |
      curl -sS -f --cacert "$cert" -K - -o "$grade_dir/Lehrkraft_$teacher.json" \
        "https://127.0.0.1:$server_port/db/$schema/zvq/lehrer/$teacher" >/dev/null 2>&1 || true
    TESSIL_SERVER_KENNWORT=$admin_pw "$export_bin" --verbindung "$demo/group/Connection-Files/$schema.con" \
      notenmodul --lehrer "$teacher" --ordner "$grade_dir" --server "127.0.0.1:$server_port" \
      --schema "$schema" --benutzer Admin --ca "$cert" >/dev/null 2>&1 || true
  fi
  ls "$grade_dir"/*.nm3 >/dev/null 2>&1 ||
    echo "Hinweis: Die Demo-Notendateien in $grade_dir wurden nicht angelegt." >&2
fi
cat >"$build/mainwindow/ADMIN.INI" <<INI
[Administration]
GroupDir=$demo/group/
[OvrakServer]
CAFile=$cert
INI

echo
echo "Demo-Schule läuft: ovrak-server https://127.0.0.1:$server_port, MariaDB 127.0.0.1:$db_port"
echo "Anmeldung im Programm: Benutzer \"Admin\"; das Kennwort steht in $access"
echo "  (anzeigen mit: grep '^  Admin ' '$access')"
echo "Leere Schuldatenbank \"$empty_schema\" (Einrichtungsassistent): bei der Anmeldung wählen,"
echo "  Benutzer \"Admin\"; das Kennwort steht in $empty_access"
echo "$mail_note"
echo "  Benutzer \"Fachlehrer\" hat noch keine Absenderadresse; das Programm fragt beim ersten Senden danach."
if [ "$form" = GY ]; then
  echo "Andere Schulform: TESSIL_DEMO_SCHULFORM=BK ./run.sh (G, R, GE, GY, BK oder WB)"
fi
# The external-module list of the demo's admin folder names the small test module built beside the
# program; it writes the arguments it received (never the secret) into the demo folder.
admin_dir=$demo/admin
mkdir -p "$admin_dir"
cp "$build/mainwindow/ADMIN.INI" "$admin_dir/ADMIN.INI"
if [ -x "$build/mainwindow/tessil-testmodul" ]; then
  cat >"$admin_dir/TessilExtMod.ini" <<INI
[Testmodul]
MenueText=Testmodul (Aufrufparameter zeigen)
Exename=tessil-testmodul
Verschluesseln=1
INI
  export TESSIL_TESTMODUL_AUSGABE=$demo/testmodul-aufruf.txt
  echo "Noten-Import: Notendateien einer Lehrkraft (.nm3 und .json) in $grade_dir"
  echo "Externe Module: \"Testmodul\" schreibt seine Aufrufparameter nach $TESSIL_TESTMODUL_AUSGABE"
fi
echo
"$tessil_bin" "-ADMINDIR:$admin_dir" "$@"
