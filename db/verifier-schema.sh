#!/usr/bin/env bash
# Loads db/schema/firebird.sql into a scratch Firebird database (embedded engine) and
# db/schema/mysql.sql into a throwaway private MariaDB server, then checks that both hold
# exactly the tables of db/schema/tables.txt with the same columns and indexes, that every
# key is drawn as the program expects (generator "G" + table, AUTO_INCREMENT), that accented
# text survives the clients' UTF-8 on both servers, and that the shortcut filter with
# COLLATE FR_FR runs on Firebird. Everything lives in a temporary folder removed at the end.
set -euo pipefail

ici="$(cd "$(dirname "${BASH_SOURCE[0]}")" && pwd)"
schema="$ici/schema"
tmp="$(mktemp -d "${TMPDIR:-/tmp}/tavadmin-schema.XXXXXX")"
mdb_pid=""
echecs=0

nettoyer() {
    if [ -n "$mdb_pid" ] && kill -0 "$mdb_pid" 2>/dev/null; then
        mariadb-admin --no-defaults --socket="$tmp/mdb.sock" -u"$(id -un)" shutdown >/dev/null 2>&1 || true
        for _ in $(seq 100); do kill -0 "$mdb_pid" 2>/dev/null || break; sleep 0.1; done
        kill -9 "$mdb_pid" 2>/dev/null || true
    fi
    rm -rf "$tmp"
}
trap nettoyer EXIT

ok() { echo "OK     $*"; }
echec() {
    echo "ÉCHEC  $*" >&2
    echecs=$((echecs + 1))
}
# Compares two sorted lists; prints the differences under a title.
comparer() {
    local titre="$1" attendu="$2" obtenu="$3"
    if diff -u "$attendu" "$obtenu" >"$tmp/diff.txt"; then
        ok "$titre"
    else
        echec "$titre"
        sed -n '3,$p' "$tmp/diff.txt" | grep '^[-+]' | head -40 >&2
    fi
}

sort -u "$schema/tables.txt" >"$tmp/tables.attendu"
if [ "$(wc -l <"$schema/tables.txt")" -ne "$(wc -l <"$tmp/tables.attendu")" ]; then
    echec "tables.txt contient des doublons"
fi
sed 's/^/G/' "$tmp/tables.attendu" >"$tmp/generateurs.attendu"

# ---------------------------------------------------------------- Firebird (embedded)
export FIREBIRD_LOCK="$tmp/fblock"
mkdir -p "$FIREBIRD_LOCK"
fdb="$tmp/verif.fdb"

# Runs SQL read from stdin on the scratch database through a UTF-8 connection (as Qt does);
# prints one trimmed line per row, without headings or blank lines.
fb() {
    { echo "SET HEADING OFF;"; cat; } | isql-fb -q -b -ch UTF8 -user SYSDBA "$fdb" 2>&1 |
        sed 's/^[[:space:]]*//; s/[[:space:]]*$//' | sed '/^$/d'
}

echo "CREATE DATABASE '$fdb' USER 'SYSDBA' DEFAULT CHARACTER SET WIN1252;" | isql-fb -q
if isql-fb -q -b -i "$schema/firebird.sql" "$fdb" -user SYSDBA >"$tmp/fb-chargement.txt" 2>&1 &&
    ! [ -s "$tmp/fb-chargement.txt" ]; then
    ok "Firebird : firebird.sql chargé sans erreur"
else
    echec "Firebird : erreur au chargement de firebird.sql"
    head -20 "$tmp/fb-chargement.txt" >&2
    exit 1
fi

fb <<'EOF' | sort >"$tmp/fb.tables"
SELECT TRIM(RDB$RELATION_NAME) FROM RDB$RELATIONS WHERE RDB$SYSTEM_FLAG = 0;
EOF
comparer "Firebird : tables = tables.txt ($(wc -l <"$tmp/fb.tables"))" "$tmp/tables.attendu" "$tmp/fb.tables"

fb <<'EOF' | sort >"$tmp/fb.generateurs"
SELECT TRIM(RDB$GENERATOR_NAME) FROM RDB$GENERATORS WHERE RDB$SYSTEM_FLAG = 0;
EOF
comparer "Firebird : un générateur G + table par table" "$tmp/generateurs.attendu" "$tmp/fb.generateurs"

# The key: first column, INTEGER, alone in the primary key.
fb <<'EOF' | sort >"$tmp/fb.cles"
SELECT TRIM(rf.RDB$RELATION_NAME) || ' ' || TRIM(rf.RDB$FIELD_NAME) || ' ' || f.RDB$FIELD_TYPE
       || ' ' || (SELECT COUNT(*) FROM RDB$INDEX_SEGMENTS s WHERE s.RDB$INDEX_NAME = rc.RDB$INDEX_NAME)
       || ' ' || (SELECT TRIM(s.RDB$FIELD_NAME) FROM RDB$INDEX_SEGMENTS s
                  WHERE s.RDB$INDEX_NAME = rc.RDB$INDEX_NAME AND s.RDB$FIELD_POSITION = 0)
FROM RDB$RELATION_FIELDS rf
JOIN RDB$FIELDS f ON f.RDB$FIELD_NAME = rf.RDB$FIELD_SOURCE
JOIN RDB$RELATIONS r ON r.RDB$RELATION_NAME = rf.RDB$RELATION_NAME AND r.RDB$SYSTEM_FLAG = 0
LEFT JOIN RDB$RELATION_CONSTRAINTS rc ON rc.RDB$RELATION_NAME = rf.RDB$RELATION_NAME
     AND rc.RDB$CONSTRAINT_TYPE = 'PRIMARY KEY'
WHERE rf.RDB$FIELD_POSITION = 0;
EOF
awk '$3 != 8 || $4 != 1 || $5 != $2' "$tmp/fb.cles" >"$tmp/fb.cles.mauvaises"
if [ -s "$tmp/fb.cles.mauvaises" ] || [ "$(wc -l <"$tmp/fb.cles")" -ne "$(wc -l <"$tmp/tables.attendu")" ]; then
    echec "Firebird : première colonne qui n'est pas la clé INTEGER"
    cat "$tmp/fb.cles.mauvaises" >&2
else
    ok "Firebird : première colonne = clé primaire INTEGER dans chaque table"
fi

# Texts: never CHARACTER SET NONE (id 0); WIN1252 (53) everywhere but the FR_FR columns (ISO8859_1, 21).
fb <<'EOF' | sort >"$tmp/fb.jeux"
SELECT TRIM(rf.RDB$RELATION_NAME) || '.' || TRIM(rf.RDB$FIELD_NAME) || ' ' || TRIM(cs.RDB$CHARACTER_SET_NAME)
FROM RDB$RELATION_FIELDS rf
JOIN RDB$FIELDS f ON f.RDB$FIELD_NAME = rf.RDB$FIELD_SOURCE
JOIN RDB$RELATIONS r ON r.RDB$RELATION_NAME = rf.RDB$RELATION_NAME AND r.RDB$SYSTEM_FLAG = 0
LEFT JOIN RDB$CHARACTER_SETS cs ON cs.RDB$CHARACTER_SET_ID = f.RDB$CHARACTER_SET_ID
WHERE f.RDB$FIELD_TYPE IN (14, 37) OR (f.RDB$FIELD_TYPE = 261 AND f.RDB$FIELD_SUB_TYPE = 1);
EOF
if grep -v ' WIN1252$' "$tmp/fb.jeux" >"$tmp/fb.jeux.autres"; then :; fi
printf 'OPT_RACCOURCI.GROUPS ISO8859_1\nOPT_RACCOURCI.USERS ISO8859_1\n' >"$tmp/fb.jeux.attendu"
comparer "Firebird : textes en WIN1252 ($(wc -l <"$tmp/fb.jeux")), sauf groups/users en ISO8859_1" \
    "$tmp/fb.jeux.attendu" "$tmp/fb.jeux.autres"

fb <<'EOF' | sort >"$tmp/fb.colonnes"
SELECT TRIM(RDB$RELATION_NAME) || '.' || TRIM(RDB$FIELD_NAME) FROM RDB$RELATION_FIELDS
WHERE RDB$SYSTEM_FLAG = 0;
EOF

fb <<'EOF' >"$tmp/fb.segments"
SELECT TRIM(i.RDB$INDEX_NAME) || ' ' || TRIM(i.RDB$RELATION_NAME) || ' ' || TRIM(s.RDB$FIELD_NAME)
FROM RDB$INDICES i JOIN RDB$INDEX_SEGMENTS s ON s.RDB$INDEX_NAME = i.RDB$INDEX_NAME
WHERE i.RDB$SYSTEM_FLAG = 0 AND i.RDB$INDEX_NAME NOT STARTING WITH 'RDB$'
ORDER BY i.RDB$INDEX_NAME, s.RDB$FIELD_POSITION;
EOF
# One line per index: NAME TABLE COL1,COL2
regrouper() { awk '{ if ($1 == n) c = c "," $3; else { if (n != "") print n, t, c; n = $1; t = $2; c = $3 } }
                   END { if (n != "") print n, t, c }' | sort; }
regrouper <"$tmp/fb.segments" >"$tmp/fb.index"

# Every code_patient column leads an index (or is the key of GLB_PATIENT).
grep '\.CODE_PATIENT$' "$tmp/fb.colonnes" | cut -d. -f1 | sort >"$tmp/patient.tables"
{
    echo GLB_PATIENT
    awk '$3 ~ /^CODE_PATIENT(,|$)/ { print $2 }' "$tmp/fb.index"
} | sort -u >"$tmp/patient.indexees"
comparer "Firebird : chaque code_patient ($(wc -l <"$tmp/patient.tables")) est indexé" \
    "$tmp/patient.tables" "$tmp/patient.indexees"

# The shortcut filter as the program writes it for Firebird (values bound or cast, never
# a bare literal: over a UTF-8 connection 'x' COLLATE FR_FR is refused).
fb <<'EOF' >"$tmp/fb.frfr"
INSERT INTO OPT_RACCOURCI (code_raccourci, libelle, groups, users) VALUES (1, 'Agenda', ',3,7,', '*');
INSERT INTO OPT_RACCOURCI (code_raccourci, libelle, groups, users) VALUES (2, 'Compta', ',4,', ',12,13,');
SELECT CAST(LIST(code_raccourci) AS VARCHAR(50)) FROM OPT_RACCOURCI
WHERE (groups = '*' OR UPPER(groups COLLATE FR_FR)
       LIKE UPPER(CAST('%,7,%' AS VARCHAR(255) CHARACTER SET ISO8859_1) COLLATE FR_FR))
  AND (users = '*' OR UPPER(users COLLATE FR_FR)
       LIKE UPPER(CAST('%,13,%' AS VARCHAR(255) CHARACTER SET ISO8859_1) COLLATE FR_FR));
SELECT CAST(LIST(code_raccourci) AS VARCHAR(50)) FROM OPT_RACCOURCI
WHERE (groups = '*' OR UPPER(groups COLLATE FR_FR) LIKE UPPER(_ISO8859_1 '%,4,%' COLLATE FR_FR))
  AND (users = '*' OR UPPER(users COLLATE FR_FR) LIKE UPPER(_ISO8859_1 '%,13,%' COLLATE FR_FR));
SELECT UPPER(CAST('é' AS VARCHAR(5) CHARACTER SET ISO8859_1) COLLATE FR_FR) FROM RDB$DATABASE;
ROLLBACK;
EOF
if [ "$(cat "$tmp/fb.frfr")" = "$(printf '1\n2\nÉ')" ]; then
    ok "Firebird : filtre des raccourcis avec COLLATE FR_FR sur groups/users"
else
    echec "Firebird : filtre COLLATE FR_FR"
    cat "$tmp/fb.frfr" >&2
fi

# Accented text through a UTF-8 connection into WIN1252 columns: one byte per character.
# shellcheck disable=SC1112 # the typographic quote is on purpose: a cp1252 character outside Latin-1
texte='Béziers à l’œil, 5 € — Noël'
fb <<EOF >"$tmp/fb.accents"
INSERT INTO REF_VILLE (code_ville, code_postal, ville) VALUES (1, '34500', '$texte');
INSERT INTO OPT_PARAM_MEDECIN (code_param_medecin, mnemonique, code_medecin, valeur_chaine)
VALUES (1, 'HPR_CHAINE_TITRE', -1, 'Le %date_jour résultat $texte');
COMMIT;
SELECT ville FROM REF_VILLE WHERE code_ville = 1;
SELECT CHAR_LENGTH(ville) || ' ' || OCTET_LENGTH(ville) FROM REF_VILLE WHERE code_ville = 1;
SELECT CAST(valeur_chaine AS VARCHAR(200)) FROM OPT_PARAM_MEDECIN WHERE code_param_medecin = 1;
SELECT COUNT(*) FROM REF_VILLE WHERE ville LIKE 'Béziers%';
EOF
n=${#texte}
attendu="$(printf '%s\n%s %s\nLe %%date_jour résultat %s\n1' "$texte" "$n" "$n" "$texte")"
if [ "$(cat "$tmp/fb.accents")" = "$attendu" ]; then
    ok "Firebird : « $texte » relu tel quel (WIN1252, $n octets)"
else
    echec "Firebird : texte accentué altéré"
    cat "$tmp/fb.accents" >&2
fi

# ---------------------------------------------------------------- MariaDB (private server)
moi="$(id -un)"
options_install=()
options_serveur=()
if [ "$(id -u)" -eq 0 ]; then
    options_serveur+=(--user=root)
else
    options_install+=(--auth-root-socket-user="$moi")
fi
port=""
for _ in $(seq 50); do
    p=$((20000 + RANDOM % 40000))
    if ! (echo >"/dev/tcp/127.0.0.1/$p") 2>/dev/null; then
        port=$p
        break
    fi
done
[ -n "$port" ] || {
    echec "MariaDB : aucun port libre"
    exit 1
}

mariadb-install-db --no-defaults --datadir="$tmp/mdb" --auth-root-authentication-method=socket \
    --skip-test-db "${options_install[@]}" "${options_serveur[@]}" >"$tmp/mdb-install.log" 2>&1 || {
    echec "MariaDB : mariadb-install-db a échoué"
    tail -20 "$tmp/mdb-install.log" >&2
    exit 1
}
mariadbd --no-defaults "${options_serveur[@]}" --datadir="$tmp/mdb" --socket="$tmp/mdb.sock" \
    --port="$port" --bind-address=127.0.0.1 --skip-name-resolve --pid-file="$tmp/mdb.pid" \
    --log-error="$tmp/mdb.err" >>"$tmp/mdb.err" 2>&1 &
mdb_pid=$!
for _ in $(seq 150); do
    mariadb-admin --no-defaults --socket="$tmp/mdb.sock" -u"$moi" ping >/dev/null 2>&1 && break
    kill -0 "$mdb_pid" 2>/dev/null || break
    sleep 0.1
done
mariadb-admin --no-defaults --socket="$tmp/mdb.sock" -u"$moi" ping >/dev/null 2>&1 || {
    echec "MariaDB : le serveur n'a pas démarré"
    tail -20 "$tmp/mdb.err" >&2
    exit 1
}

# Runs SQL read from stdin in the scratch database through a utf8mb4 connection (as Qt does).
my() { mariadb --no-defaults --socket="$tmp/mdb.sock" -u"$moi" --default-character-set=utf8mb4 -N -B "$@"; }
echo "CREATE DATABASE verif" | my
if my verif <"$schema/mysql.sql" >"$tmp/my-chargement.txt" 2>&1 && ! [ -s "$tmp/my-chargement.txt" ]; then
    ok "MariaDB : mysql.sql chargé sans erreur ($(echo 'SELECT VERSION()' | my))"
else
    echec "MariaDB : erreur au chargement de mysql.sql"
    head -20 "$tmp/my-chargement.txt" >&2
    exit 1
fi

# Names compared exactly: on Linux the server keeps table names case-sensitive.
echo "SELECT TABLE_NAME FROM information_schema.TABLES WHERE TABLE_SCHEMA = 'verif'" | my | sort >"$tmp/my.tables"
comparer "MariaDB : tables = tables.txt ($(wc -l <"$tmp/my.tables"))" "$tmp/tables.attendu" "$tmp/my.tables"

my <<'EOF' >"$tmp/my.moteurs"
SELECT CONCAT(TABLE_NAME, ' ', ENGINE, ' ', TABLE_COLLATION) FROM information_schema.TABLES
WHERE TABLE_SCHEMA = 'verif' AND (ENGINE <> 'InnoDB' OR TABLE_COLLATION NOT LIKE 'latin1\_%');
EOF
if [ -s "$tmp/my.moteurs" ]; then
    echec "MariaDB : tables hors InnoDB/latin1"
    cat "$tmp/my.moteurs" >&2
else
    ok "MariaDB : toutes les tables en InnoDB et latin1"
fi

my <<'EOF' >"$tmp/my.textes"
SELECT CONCAT(TABLE_NAME, '.', COLUMN_NAME, ' ', CHARACTER_SET_NAME) FROM information_schema.COLUMNS
WHERE TABLE_SCHEMA = 'verif' AND CHARACTER_SET_NAME IS NOT NULL AND CHARACTER_SET_NAME <> 'latin1';
EOF
if [ -s "$tmp/my.textes" ]; then
    echec "MariaDB : colonnes de texte hors latin1"
    cat "$tmp/my.textes" >&2
else
    ok "MariaDB : toutes les colonnes de texte en latin1"
fi

my <<'EOF' >"$tmp/my.cles"
SELECT CONCAT(c.TABLE_NAME, ' ', c.COLUMN_NAME, ' ', c.DATA_TYPE, ' ', c.COLUMN_KEY, ' ', c.EXTRA)
FROM information_schema.COLUMNS c
WHERE c.TABLE_SCHEMA = 'verif' AND c.ORDINAL_POSITION = 1
  AND NOT (c.DATA_TYPE = 'int' AND c.COLUMN_KEY = 'PRI' AND c.EXTRA = 'auto_increment'
           AND (SELECT COUNT(*) FROM information_schema.STATISTICS s WHERE s.TABLE_SCHEMA = 'verif'
                AND s.TABLE_NAME = c.TABLE_NAME AND s.INDEX_NAME = 'PRIMARY') = 1);
EOF
if [ -s "$tmp/my.cles" ]; then
    echec "MariaDB : première colonne qui n'est pas la clé AUTO_INCREMENT"
    cat "$tmp/my.cles" >&2
else
    ok "MariaDB : première colonne = clé primaire INTEGER AUTO_INCREMENT dans chaque table"
fi

my <<'EOF' | sort >"$tmp/my.colonnes"
SELECT UPPER(CONCAT(TABLE_NAME, '.', COLUMN_NAME)) FROM information_schema.COLUMNS WHERE TABLE_SCHEMA = 'verif';
EOF
comparer "Firebird et MariaDB : mêmes colonnes ($(wc -l <"$tmp/my.colonnes"))" "$tmp/fb.colonnes" "$tmp/my.colonnes"

my <<'EOF' | regrouper >"$tmp/my.index"
SELECT UPPER(CONCAT(INDEX_NAME, ' ', TABLE_NAME, ' ', COLUMN_NAME)) FROM information_schema.STATISTICS
WHERE TABLE_SCHEMA = 'verif' AND INDEX_NAME <> 'PRIMARY' ORDER BY INDEX_NAME, SEQ_IN_INDEX;
EOF
comparer "Firebird et MariaDB : mêmes index ($(wc -l <"$tmp/my.index"))" "$tmp/fb.index" "$tmp/my.index"

my verif <<EOF >"$tmp/my.accents"
INSERT INTO REF_VILLE (code_ville, code_postal, ville) VALUES (NULL, '34500', '$texte');
SELECT LAST_INSERT_ID();
INSERT INTO OPT_PARAM_MEDECIN (code_param_medecin, mnemonique, code_medecin, valeur_chaine)
VALUES (NULL, 'HPR_CHAINE_TITRE', -1, 'Le %date_jour résultat $texte');
SELECT ville FROM REF_VILLE WHERE code_ville = 1;
SELECT CONCAT(CHAR_LENGTH(ville), ' ', LENGTH(ville)) FROM REF_VILLE WHERE code_ville = 1;
SELECT valeur_chaine FROM OPT_PARAM_MEDECIN WHERE code_param_medecin = 1;
SELECT COUNT(*) FROM REF_VILLE WHERE ville LIKE 'Béziers%';
EOF
if [ "$(cat "$tmp/my.accents")" = "$(printf '1\n%s' "$attendu")" ]; then
    ok "MariaDB : « $texte » relu tel quel (latin1, $n octets), clé lue par LAST_INSERT_ID()"
else
    echec "MariaDB : texte accentué altéré"
    cat "$tmp/my.accents" >&2
fi

my verif <<'EOF' >"$tmp/my.groups"
INSERT INTO OPT_RACCOURCI (libelle, `groups`, users) VALUES ('Agenda', ',3,7,', '*');
SELECT COUNT(*) FROM OPT_RACCOURCI WHERE (`groups` = '*' OR `groups` LIKE '%,7,%') AND (users = '*' OR users LIKE '%,13,%');
EOF
if [ "$(cat "$tmp/my.groups")" = "1" ]; then
    ok "MariaDB : filtre des raccourcis sur \`groups\`/users"
else
    echec "MariaDB : filtre des raccourcis"
    cat "$tmp/my.groups" >&2
fi

if [ "$echecs" -ne 0 ]; then
    echo "$echecs vérification(s) en échec." >&2
    exit 1
fi
echo "Schéma vérifié : $(wc -l <"$tmp/tables.attendu") tables sur Firebird et MariaDB."
