/*
 * Reads every table of a connection into a picture and compares two such pictures. The picture is
 * keyed by upper-case table name, and each row is a list of display texts stored under a sortable
 * text built from its primary-key columns. Prendre fills the picture and records the first failure
 * in m_erreur. Differences walks both pictures in sorted table and key order and writes one line
 * for each table or row added or removed, and one for each changed column.
 */
#include "support/InstantaneBase.h"

#include "core/CConnexion.h"

#include <QDate>
#include <QDateTime>
#include <QSqlError>
#include <QSqlIndex>
#include <QSqlQuery>
#include <QSqlRecord>

namespace {

// Turns a value into comparable text: NULL becomes the bare word NULL, while strings and byte
// arrays are wrapped in « », so an empty text and NULL never compare equal.
QString texteValeur(const QVariant& v) {
    if (v.isNull())
        return QStringLiteral("NULL");
    switch (v.typeId()) {
    case QMetaType::QByteArray:
    case QMetaType::QString: {
        QString t =
            v.typeId() == QMetaType::QByteArray ? QString::fromUtf8(v.toByteArray()) : v.toString();
        // Backslashes are doubled before the control characters are escaped, so a stored backslash
        // followed by n cannot read the same as an escaped line break.
        t.replace(QLatin1Char('\\'), QStringLiteral("\\\\"));
        t.replace(QLatin1Char('\r'), QStringLiteral("\\r"));
        t.replace(QLatin1Char('\n'), QStringLiteral("\\n"));
        t.replace(QLatin1Char('\t'), QStringLiteral("\\t"));
        return QStringLiteral("«") + t + QStringLiteral("»");
    }
    case QMetaType::Double:
    case QMetaType::Float:
        return QString::number(v.toDouble(), 'g', 15);
    case QMetaType::QDate:
        return v.toDate().toString(Qt::ISODate);
    case QMetaType::QDateTime:
        return v.toDateTime().toString(Qt::ISODateWithMs);
    default:
        return v.toString();
    }
}

// Integer keys sort as numbers: padded on the left.
QString cleTriable(const QVariant& v) {
    // An integer key becomes its sign followed by its absolute value padded to 19 digits, so keys
    // of one sign sort as numbers: 9 gives +0000000000000000009, which sorts before
    // +0000000000000000010 for 10. Any other value keeps its plain text.
    bool ok = false;
    const qlonglong n = v.toLongLong(&ok);
    return ok ? QStringLiteral("%1%2")
                    .arg(n < 0 ? QLatin1Char('-') : QLatin1Char('+'))
                    .arg(n < 0 ? -n : n, 19, 10, QLatin1Char('0'))
              : v.toString();
}

QString cleAffichee(const QString& cle) {
    // Undoes cleTriable for display: a 20-character text starting with a sign is read back as a
    // number, so +0000000000000000042 shows as 42.
    if (cle.size() == 20 && (cle[0] == QLatin1Char('+') || cle[0] == QLatin1Char('-'))) {
        const QString n = QString::number(cle.mid(1).toLongLong());
        return cle[0] == QLatin1Char('-') ? QLatin1Char('-') + n : n;
    }
    return cle;
}

} // namespace

TInstantaneBase TInstantaneBase::Prendre(TCConnexion& connexion) {
    TInstantaneBase image;
    const QStringList tables = connexion.base().tables(QSql::Tables);
    // An empty table list is recorded as an error, but the loop below still runs (over nothing)
    // and the picture is returned with no tables.
    if (tables.isEmpty())
        image.m_erreur =
            QStringLiteral("aucune table lue : ") + connexion.base().lastError().text();
    for (const QString& nomBrut : tables) {
        const QString nom = nomBrut.trimmed();
        const QSqlRecord cle = connexion.base().primaryIndex(nom);
        // Rows without a primary key cannot be matched between pictures, so reading stops here and
        // the tables already read stay in the picture.
        if (cle.isEmpty()) {
            image.m_erreur = QStringLiteral("table sans clé primaire : ") + nom;
            return image;
        }
        QStringList colonnesCle;
        for (int i = 0; i < cle.count(); ++i)
            colonnesCle.append(cle.fieldName(i).trimmed());
        QSqlQuery q(connexion.base());
        q.setForwardOnly(true);
        if (!q.exec(QStringLiteral("SELECT * FROM ") + nom + QStringLiteral(" ORDER BY ") +
                    colonnesCle.join(QStringLiteral(", ")))) {
            image.m_erreur = nom + QStringLiteral(" illisible : ") + q.lastError().text();
            return image;
        }
        // Table names are upper-cased and column names lower-cased, so two pictures compare
        // whatever case the driver reports.
        Table& t = image.m_tables[nom.toUpper()];
        const QSqlRecord r = q.record();
        QList<int> positionsCle;
        for (int i = 0; i < r.count(); ++i) {
            t.colonnes.append(r.fieldName(i).trimmed().toLower());
            for (const QString& c : colonnesCle)
                if (c.compare(r.fieldName(i).trimmed(), Qt::CaseInsensitive) == 0)
                    positionsCle.append(i);
        }
        while (q.next()) {
            QStringList valeurs, cles;
            for (int i = 0; i < r.count(); ++i)
                valeurs.append(texteValeur(q.value(i)));
            for (int i : positionsCle)
                cles.append(cleTriable(q.value(i)));
            // Key parts are joined with | so that a composite key becomes a single map entry.
            t.lignes.insert(cles.join(QLatin1Char('|')), valeurs);
        }
    }
    return image;
}

QStringList TInstantaneBase::Differences(const TInstantaneBase& apres) const {
    QStringList ecarts;
    // A failure on either side replaces all the differences with one line starting with !, and the
    // earlier picture's error takes precedence.
    if (!m_erreur.isEmpty() || !apres.m_erreur.isEmpty()) {
        ecarts.append(QStringLiteral("! ") + (m_erreur.isEmpty() ? apres.m_erreur : m_erreur));
        return ecarts;
    }
    QStringList noms = m_tables.keys();
    for (const QString& n : apres.m_tables.keys())
        if (!noms.contains(n))
            noms.append(n);
    std::sort(noms.begin(), noms.end());
    for (const QString& nom : std::as_const(noms)) {
        // A table present on one side only gives a single table line, without its rows.
        if (!m_tables.contains(nom) || !apres.m_tables.contains(nom)) {
            ecarts.append(
                (m_tables.contains(nom) ? QStringLiteral("- table ") : QStringLiteral("+ table ")) +
                nom);
            continue;
        }
        const Table& a = m_tables[nom];
        const Table& b = apres.m_tables[nom];
        const auto debut = [&](QChar signe, const QString& cle) -> QString {
            return QString(signe) + QLatin1Char(' ') + nom + QStringLiteral(" [") +
                   cleAffichee(cle) + QLatin1Char(']');
        };
        QStringList cles = a.lignes.keys();
        for (const QString& c : b.lignes.keys())
            if (!a.lignes.contains(c))
                cles.append(c);
        std::sort(cles.begin(), cles.end());
        for (const QString& cle : std::as_const(cles)) {
            if (!b.lignes.contains(cle)) {
                ecarts.append(debut(QLatin1Char('-'), cle));
                continue;
            }
            const QStringList& vb = b.lignes[cle];
            if (!a.lignes.contains(cle)) {
                QStringList champs;
                // The first column is left out of an added row's listing.
                for (int i = 1; i < vb.size(); ++i)
                    champs.append(b.colonnes.value(i) + QLatin1Char('=') + vb[i]);
                ecarts.append(debut(QLatin1Char('+'), cle) + QLatin1Char(' ') +
                              champs.join(QStringLiteral(", ")));
                continue;
            }
            const QStringList& va = a.lignes[cle];
            // Each differing column gives its own line, labelled with the earlier row's second
            // column; a column missing on one side compares as empty text.
            for (int i = 0; i < std::max(va.size(), vb.size()); ++i)
                if (va.value(i) != vb.value(i))
                    ecarts.append(debut(QLatin1Char('~'), cle) + QLatin1Char(' ') + va.value(1) +
                                  QLatin1Char(' ') + b.colonnes.value(i) + QStringLiteral(" : ") +
                                  va.value(i) + QStringLiteral(" -> ") + vb.value(i));
        }
    }
    return ecarts;
}
