/*
 * Implements the registry on .reg export files, one per hive, with index 0 for the user hive and 1
 * for the local one. Reads go through Cache::lire, which keeps each parsed file with its signature
 * and parses it again only when the signature changed or is not stable for the time it was read.
 * Each DocumentLu pairs the parsed document with the root and case-folded path of every section.
 * Lookups replay sections in file order, so later deletions hide earlier keys and values. Writes
 * run in modifier: make the folder, lock, read the file again from disk, apply the change, save
 * atomically, then hand the new document to the cache.
 */
#include "platform/RegistreFichiers.h"

#include "platform/ErreursSysteme.h"
#include "platform/Exception.h"
#include "platform/FichierReg.h"
#include "platform/SignatureFichier.h"

#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QLockFile>
#include <QSaveFile>
#include <QStandardPaths>

using FichierReg::Document;
using FichierReg::Section;
using FichierReg::Valeur;

namespace {

// Any hive other than Local maps to the user root, so this always yields one of the two names.
QString racineDe(Ruche ruche) {
    return ruche == Ruche::Local ? QStringLiteral("HKEY_LOCAL_MACHINE")
                                 : QStringLiteral("HKEY_CURRENT_USER");
}

bool egal(const QString& a, const QString& b) {
    return a.compare(b, Qt::CaseInsensitive) == 0;
}

// True when key is the ancestor itself or lies below it; both are case-folded.
bool couvre(const QString& ancetre, const QString& cle) {
    // An empty ancestor is the hive root and covers every key. The separator test keeps a prefix
    // from matching mid-name: ancetre "software\a" and cle "software\ab" fail because cle.at(10)
    // is 'b', not a backslash.
    if (ancetre.isEmpty() || ancetre == cle)
        return true;
    return cle.size() > ancetre.size() && cle.at(ancetre.size()) == QLatin1Char('\\') &&
           QStringView(cle).left(ancetre.size()) == ancetre;
}

// Where a section sits: its root (empty when unknown) and its normalised path below it, also
// case-folded once for the lookups (key names are compared without regard to case).
struct Lieu {
    QString racine;
    QString relatif;
    QString pli;
};

Lieu lieuDe(const Section& s) {
    // Only the first backslash splits the root from the path: "HKEY_CURRENT_USER\Software\X" gives
    // the root from the part before it and "Software\X" normalised; a section with no backslash is
    // a root alone with an empty path.
    const qsizetype sep = s.chemin.indexOf(QLatin1Char('\\'));
    Lieu l;
    l.racine = FichierReg::racineNormalisee(sep < 0 ? s.chemin : s.chemin.left(sep));
    if (sep >= 0)
        l.relatif = FichierReg::normaliserChemin(s.chemin.mid(sep + 1));
    // Folded once here so that every lookup can compare with == instead of a case-insensitive
    // comparison.
    l.pli = l.relatif.toCaseFolded();
    return l;
}

// A parsed hive with the place of each section, worked out once per read rather than at every
// lookup (the start-up looks up some sixty values).
struct DocumentLu {
    Document document;
    QList<Lieu> lieux;

    DocumentLu() = default;
    // lieux is built in the same order as document.sections, so index i of one matches index i of
    // the other; any code that appends a section must append its Lieu too.
    explicit DocumentLu(Document doc) : document(std::move(doc)) {
        lieux.reserve(document.sections.size());
        for (const Section& s : document.sections)
            lieux.append(lieuDe(s));
    }
};

// The sections are replayed in file order, as an import would apply them.
bool cleExisteDans(const DocumentLu& lu, const QString& racine, const QString& cle) {
    // The empty path is the hive root itself, which always counts as existing.
    if (cle.isEmpty())
        return true;
    const QString pli = cle.toCaseFolded();
    bool existe = false;
    for (qsizetype i = 0; i < lu.lieux.size(); ++i) {
        const Lieu& l = lu.lieux.at(i);
        if (l.racine != racine)
            continue;
        // A deletion removes its key and everything below it; a later ordinary section at or below
        // the key makes it exist again. Example for key A\B with sections [A\B], [-A], [A\B\C]:
        // true, then false, then true, since A\B covers A\B\C.
        if (lu.document.sections.at(i).suppression) {
            if (couvre(l.pli, pli))
                existe = false;
        } else if (couvre(pli, l.pli)) {
            existe = true;
        }
    }
    return existe;
}

// A 32-bit program's key exported from 64-bit Windows sits under Software\WOW6432Node: that
// key stands for the plain one while the plain one does not exist, for reads and writes alike.
QString cleEffective(const DocumentLu& lu, const QString& racine, const QString& cle) {
    static const QLatin1String logiciel("Software\\");
    if (!cle.startsWith(logiciel, Qt::CaseInsensitive) || cleExisteDans(lu, racine, cle))
        return cle;
    // Software\Corvenna\X becomes Software\WOW6432Node\Corvenna\X, keeping the caller's spelling
    // of the Software prefix.
    const QString wow =
        cle.left(logiciel.size()) + QStringLiteral("WOW6432Node\\") + cle.mid(logiciel.size());
    return cleExisteDans(lu, racine, wow) ? wow : cle;
}

// The last value of that name in a section with exactly this path wins; a value of type
// Suppression, or a later deletion of the key or an ancestor, clears what was found before it. The
// pointer points into lu.document and is usable only while that document is unchanged.
const Valeur* chercherValeur(const DocumentLu& lu, const QString& racine, const QString& cle,
                             const QString& nom) {
    const QString pli = cle.toCaseFolded();
    const Valeur* trouvee = nullptr;
    for (qsizetype i = 0; i < lu.lieux.size(); ++i) {
        const Lieu& l = lu.lieux.at(i);
        if (l.racine != racine)
            continue;
        const Section& s = lu.document.sections.at(i);
        if (s.suppression) {
            if (couvre(l.pli, pli))
                trouvee = nullptr;
            continue;
        }
        // Only exact path matches hold values of this key; sections below it are skipped.
        if (l.pli != pli)
            continue;
        for (const Valeur& v : s.valeurs)
            if (egal(v.nom, nom))
                trouvee = v.type == FichierReg::Type::Suppression ? nullptr : &v;
    }
    return trouvee;
}

// The last section of the key, unless a later deletion hides it; a new section otherwise.
Section& sectionPourEcrire(DocumentLu& lu, const QString& racine, const QString& cle) {
    const QString pli = cle.toCaseFolded();
    // derniere falls back to -1 at each covering deletion, so a section before that deletion is
    // never written to: new values must come after the deletion in file order to survive the
    // replay.
    qsizetype derniere = -1;
    for (qsizetype i = 0; i < lu.lieux.size(); ++i) {
        const Lieu& l = lu.lieux.at(i);
        if (l.racine != racine)
            continue;
        if (lu.document.sections.at(i).suppression && couvre(l.pli, pli))
            derniere = -1;
        else if (!lu.document.sections.at(i).suppression && l.pli == pli)
            derniere = i;
    }
    if (derniere >= 0)
        return lu.document.sections[derniere];
    Section s;
    // The new section goes at the end of the file, after any deletion; an empty key makes a
    // section for the root itself.
    s.chemin = cle.isEmpty() ? racine : racine + QLatin1Char('\\') + cle;
    // Appended to lieux with the section to keep both lists aligned. The returned reference points
    // into the list, so it stays usable only until the next append.
    lu.lieux.append(lieuDe(s));
    lu.document.sections.append(s);
    return lu.document.sections.last();
}

// Replaces the value in place (keeping the spelling of its name) or adds it at the end.
// Later repeats of the name are dropped in the same pass.
void definirValeur(Section& s, Valeur v) {
    bool trouvee = false;
    qsizetype garde = 0;
    // garde is the write index of an in-place compaction. Example: names [a, B, b, c] with v named
    // "b": index 1 is replaced and keeps the name "B", index 2 is skipped, c moves down to index
    // 2, and the size becomes 3.
    for (qsizetype i = 0; i < s.valeurs.size(); ++i) {
        if (egal(s.valeurs.at(i).nom, v.nom)) {
            if (trouvee)
                continue;
            trouvee = true;
            v.nom = s.valeurs.at(i).nom;
            s.valeurs[i] = v;
        }
        if (garde != i)
            s.valeurs[garde] = std::move(s.valeurs[i]);
        ++garde;
    }
    s.valeurs.resize(garde);
    if (!trouvee)
        s.valeurs.append(v);
}

QString nomAffiche(const QString& nom) {
    // The empty name is the key's default value, shown under a French label.
    return nom.isEmpty() ? QStringLiteral("(par défaut)") : nom;
}

bool nomValide(const QString& nom) {
    // Carriage return, line feed and NUL are refused, since a .reg file is line-based text.
    for (QChar c : nom)
        if (c == QLatin1Char('\r') || c == QLatin1Char('\n') || c.isNull())
            return false;
    return true;
}

void verifierNoms(const QString& cle, const QString& nom) {
    if (!nomValide(cle))
        throw EPlateforme(QStringLiteral("Le nom de clé « %1 » n'est pas valide.").arg(cle));
    if (!nomValide(nom))
        throw EPlateforme(QStringLiteral("Le nom de valeur « %1 » n'est pas valide.").arg(nom));
}

QString raisonFichier(const QFileDevice& f) {
    return TexteErreurFichier(f);
}

QString raisonVerrou(const QLockFile& v) {
    // Only the two known lock errors get a specific reason; any other reads as unknown.
    switch (v.error()) {
    case QLockFile::LockFailedError:
        return QStringLiteral("il est utilisé par un autre programme");
    case QLockFile::PermissionError:
        return QStringLiteral("accès refusé");
    default:
        return QStringLiteral("erreur inconnue");
    }
}

} // namespace

struct TRegistreFichiers::Cache {
    // One entry per hive, indexed like m_fichiers. An entry is valid once a read has been tried;
    // erreur keeps a failed read's message so later calls raise it again without touching the disk
    // until the signature changes.
    struct Entree {
        bool valide = false;
        TSignatureFichier signature;
        // The time the entry was read; the cached copy is reused only while the signature matches
        // and Stable holds for this time.
        qint64 lecture = 0;
        DocumentLu document;
        QString erreur;
    };
    Entree entrees[2];
    TSignaturesGroupees signatures;

    // A write asks the file system even inside a group of reads: it must not be based on a
    // version that another program has replaced meanwhile.
    const DocumentLu& lire(const QString& chemin, int index, bool pourEcrire = false);
    void memoriser(const QString& chemin, int index, DocumentLu doc);
};

const DocumentLu& TRegistreFichiers::Cache::lire(const QString& chemin, int index,
                                                 bool pourEcrire) {
    Entree& e = entrees[index];
    // The clock is read before the signature and the file, so lecture never postdates what was
    // read.
    const qint64 lecture = TSignatureFichier::Maintenant();
    const TSignatureFichier sig =
        pourEcrire ? signatures.relire(chemin) : signatures.actuelle(chemin);
    // Any miss rebuilds the entry from scratch; when the file does not exist, the document stays
    // empty and reads as a hive with no keys, so a first write can create the file.
    if (!(e.valide && e.signature == sig && sig.Stable(e.lecture))) {
        e = Entree();
        e.signature = sig;
        e.lecture = lecture;
        e.valide = true;
        try {
            if (sig.existe) {
                if (sig.dossier)
                    throw EPlateforme(
                        QStringLiteral(
                            "Le fichier de registre %1 ne peut pas être lu : c'est un dossier.")
                            .arg(chemin));
                QFile f(chemin);
                if (!f.open(QIODevice::ReadOnly))
                    throw EPlateforme(
                        QStringLiteral("Le fichier de registre %1 ne peut pas être lu : %2.")
                            .arg(chemin, raisonFichier(f)));
                e.document = DocumentLu(FichierReg::analyser(f.readAll(), chemin));
            }
        } catch (const EPlateforme& err) {
            // The entry stays marked valid with its error, so each call raises the same message
            // until the signature changes.
            e.erreur = err.message();
        }
    }
    if (!e.erreur.isEmpty())
        throw EPlateforme(e.erreur);
    return e.document;
}

// Called right after a save: the signature is read again from disk so the next read matches the
// file just written and does not parse it again.
void TRegistreFichiers::Cache::memoriser(const QString& chemin, int index, DocumentLu doc) {
    Entree& e = entrees[index];
    e = Entree();
    e.valide = true;
    e.lecture = TSignatureFichier::Maintenant();
    e.signature = signatures.relire(chemin);
    e.document = std::move(doc);
}

TRegistreFichiers::TRegistreFichiers(QString fichierUtilisateur, QString fichierLocal)
    : m_fichiers{std::move(fichierUtilisateur), std::move(fichierLocal)},
      m_cache(std::make_unique<Cache>()) {}

TRegistreFichiers::~TRegistreFichiers() = default;

void TRegistreFichiers::ouvrirLectureGroupee() {
    m_cache->signatures.ouvrir();
}

void TRegistreFichiers::fermerLectureGroupee() {
    m_cache->signatures.fermer();
}

QString TRegistreFichiers::fichierUtilisateurParDefaut() {
    const QString env = qEnvironmentVariable("TAVADMIN_REGISTRY_USER");
    if (!env.isEmpty())
        return env;
    return QStandardPaths::writableLocation(QStandardPaths::GenericConfigLocation) +
           QStringLiteral("/tavadmin/utilisateur.reg");
}

QString TRegistreFichiers::fichierLocalParDefaut() {
    const QString env = qEnvironmentVariable("TAVADMIN_REGISTRY_LOCAL");
    return env.isEmpty() ? QStringLiteral("/etc/tavadmin/machine.reg") : env;
}

QString TRegistreFichiers::emplacement(Ruche ruche) const {
    // Index 0 is the user file and 1 the local file; the same index picks the cache entry.
    return ruche == Ruche::Local ? m_fichiers[1] : m_fichiers[0];
}

namespace {
QString cleLue(const DocumentLu& doc, Ruche ruche, const QString& cle) {
    return cleEffective(doc, racineDe(ruche), FichierReg::normaliserChemin(cle));
}
} // namespace

bool TRegistreFichiers::cleExiste(Ruche ruche, const QString& cle) {
    // ruche == Ruche::Local converts to the cache index, 1 for Local and 0 for the user hive.
    const DocumentLu& doc = m_cache->lire(emplacement(ruche), ruche == Ruche::Local);
    const QString chemin = FichierReg::normaliserChemin(cle);
    return cleExisteDans(doc, racineDe(ruche), cleEffective(doc, racineDe(ruche), chemin));
}

bool TRegistreFichiers::valeurExiste(Ruche ruche, const QString& cle, const QString& nom) {
    const DocumentLu& doc = m_cache->lire(emplacement(ruche), ruche == Ruche::Local);
    // The pointer converts to bool: true only when a live value is found.
    return chercherValeur(doc, racineDe(ruche), cleLue(doc, ruche, cle), nom);
}

QString TRegistreFichiers::lireChaine(Ruche ruche, const QString& cle, const QString& nom) {
    const DocumentLu& doc = m_cache->lire(emplacement(ruche), ruche == Ruche::Local);
    const Valeur* v = chercherValeur(doc, racineDe(ruche), cleLue(doc, ruche, cle), nom);
    if (!v)
        throw EPlateforme(QStringLiteral("La valeur %1 n'existe pas.").arg(nomAffiche(nom)));
    QString resultat;
    if (!FichierReg::lireChaine(*v, resultat))
        throw EPlateforme(QStringLiteral("La valeur %1 n'est pas du type attendu (chaîne).")
                              .arg(nomAffiche(nom)));
    return resultat;
}

qint32 TRegistreFichiers::lireEntier(Ruche ruche, const QString& cle, const QString& nom) {
    const DocumentLu& doc = m_cache->lire(emplacement(ruche), ruche == Ruche::Local);
    const Valeur* v = chercherValeur(doc, racineDe(ruche), cleLue(doc, ruche, cle), nom);
    if (!v)
        throw EPlateforme(QStringLiteral("La valeur %1 n'existe pas.").arg(nomAffiche(nom)));
    quint32 resultat = 0;
    if (!FichierReg::lireDword(*v, resultat))
        throw EPlateforme(QStringLiteral("La valeur %1 n'est pas du type attendu (entier).")
                              .arg(nomAffiche(nom)));
    // The DWORD keeps its bits: stored values above 2147483647 come back negative.
    return qint32(resultat);
}

template <class F> void TRegistreFichiers::modifier(Ruche ruche, F appliquer) {
    const QString chemin = emplacement(ruche);
    const int index = ruche == Ruche::Local;
    if (chemin.isEmpty())
        throw EPlateforme(
            QStringLiteral("Aucun fichier de registre n'est défini pour cette ruche."));
    // The folder is made before locking, because the lock file sits beside the registry file.
    const QString dossier = QFileInfo(chemin).absolutePath();
    if (!QDir().mkpath(dossier))
        throw EPlateforme(
            QStringLiteral("Impossible de créer le dossier %1 du fichier de registre.")
                .arg(dossier));
    QLockFile verrou(chemin + QStringLiteral(".lock"));
    // Waits up to ten seconds for whichever process holds the lock.
    if (!verrou.tryLock(10000))
        throw EPlateforme(
            QStringLiteral("Le fichier de registre %1 ne peut pas être verrouillé : %2.")
                .arg(chemin, raisonVerrou(verrou)));
    // A copy of the document read again from disk while the lock is held, so the change applies to
    // the file as it stands now; the cache keeps its own entry untouched until the save succeeds.
    DocumentLu doc = m_cache->lire(chemin, index, true);
    appliquer(doc);
    QSaveFile f(chemin);
    // QSaveFile writes to a temporary file and replaces the target only on commit, so a failure
    // leaves the previous file in place.
    if (!f.open(QIODevice::WriteOnly) || f.write(FichierReg::serialiser(doc.document)) < 0 ||
        !f.commit())
        throw EPlateforme(QStringLiteral("Impossible d'enregistrer le fichier de registre %1 : %2.")
                              .arg(chemin, raisonFichier(f)));
    // Reached only after a successful commit; if any earlier step throws, the cache still holds
    // the file as read.
    m_cache->memoriser(chemin, index, std::move(doc));
}

void TRegistreFichiers::creerCle(Ruche ruche, const QString& cle) {
    const QString chemin = FichierReg::normaliserChemin(cle);
    verifierNoms(chemin, QString());
    // Checked outside the lock so an existing key costs no write, then checked again inside, since
    // another program may have created it meanwhile.
    if (cleExiste(ruche, chemin))
        return;
    modifier(ruche, [&](DocumentLu& doc) {
        if (!cleExisteDans(doc, racineDe(ruche), cleEffective(doc, racineDe(ruche), chemin)))
            sectionPourEcrire(doc, racineDe(ruche), chemin);
    });
}

void TRegistreFichiers::ecrireChaine(Ruche ruche, const QString& cle, const QString& nom,
                                     const QString& valeur) {
    const QString chemin = FichierReg::normaliserChemin(cle);
    verifierNoms(chemin, nom);
    Valeur v;
    v.nom = nom;
    v.type = FichierReg::Type::Chaine;
    v.chaine = valeur;
    modifier(ruche, [&](DocumentLu& doc) {
        // The write goes to the WOW6432Node key when only that one exists, the same key the reads
        // resolve to.
        definirValeur(
            sectionPourEcrire(doc, racineDe(ruche), cleEffective(doc, racineDe(ruche), chemin)), v);
    });
}

void TRegistreFichiers::ecrireEntier(Ruche ruche, const QString& cle, const QString& nom,
                                     qint32 valeur) {
    const QString chemin = FichierReg::normaliserChemin(cle);
    verifierNoms(chemin, nom);
    Valeur v;
    v.nom = nom;
    v.type = FichierReg::Type::Dword;
    // The signed value is stored by its bits, the inverse of the cast in lireEntier.
    v.dword = quint32(valeur);
    modifier(ruche, [&](DocumentLu& doc) {
        definirValeur(
            sectionPourEcrire(doc, racineDe(ruche), cleEffective(doc, racineDe(ruche), chemin)), v);
    });
}
