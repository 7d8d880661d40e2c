/*
 * Keeps two station options in the registry, builds the enciphered command of the daily PDF task
 * and stores scheduled tasks in the crontab. Preparer checks a request, then TexteAction, Chiffrer
 * and Rc4 turn it into the program's single hidden argument. Remplacer gives the resulting TTache
 * to Ligne, which quotes every word for cron and the shell. TCTachesPlanifiees reads the whole
 * table through the scheduler as bytes, edits the list of lines in memory and writes it back in
 * one piece, finding tasks by their marker comment.
 */
#include "settings/CStationDivers.h"

#include "core/Erreur.h"
#include "platform/Cp1252.h"
#include "platform/Planificateur.h"
#include "settings/COptionEx.h"

#include <QCryptographicHash>
#include <QDir>
#include <QRegularExpression>

#include <openssl/evp.h>
#include <openssl/provider.h>

#include <memory>

namespace {
// Every marker line starts with these characters; chercher and Noms compare its UTF-8 bytes and
// take the rest of the line as the task's name.
const QString kPrefixeMarqueur = QStringLiteral("# TavAdmin, tâche planifiée : ");

// A shell word in single quotes for a crontab line. Cron cuts the command at an unescaped '%';
// a '%' is therefore written outside the quotes as "\%", always right after a closing quote, so
// that no backslash of the word can pair with cron's escape. Whether cron drops that backslash
// or hands it to the shell, the shell gets a plain '%'.
QString motShell(const QString& mot) {
    // For a'b%c: the quote becomes '\'' (close, escaped quote, reopen), giving a'\''b%c; the
    // percent then becomes '\%', giving a'\''b'\%'c; wrapped, the word is 'a'\''b'\%'c'.
    QString r = mot;
    // Quotes are replaced before percents, so the quotes put around \% are not escaped a second
    // time.
    r.replace(QLatin1Char('\''), QStringLiteral("'\\''"));
    r.replace(QLatin1Char('%'), QStringLiteral("'\\%'"));
    return QLatin1Char('\'') + r + QLatin1Char('\'');
}

// The text is trimmed before it is read, so " 7 " gives 7; a non-number or a value outside [min,
// max] raises EErreur with the caller's message.
int entierDans(const QString& texte, int min, int max, const QString& message) {
    bool ok = false;
    const int n = texte.trimmed().toInt(&ok);
    if (!ok || n < min || n > max)
        throw EErreur(message);
    return n;
}

// Deleter that hands a pointer to an OpenSSL release function, so each object below is released
// when its holder leaves scope.
template <class T, void (*Liberer)(T*)> struct Liberateur {
    void operator()(T* p) const { Liberer(p); }
};
void libererFournisseur(OSSL_PROVIDER* p) {
    OSSL_PROVIDER_unload(p);
}
using TLib = std::unique_ptr<OSSL_LIB_CTX, Liberateur<OSSL_LIB_CTX, OSSL_LIB_CTX_free>>;
using TFournisseur = std::unique_ptr<OSSL_PROVIDER, Liberateur<OSSL_PROVIDER, libererFournisseur>>;
using TChiffre = std::unique_ptr<EVP_CIPHER, Liberateur<EVP_CIPHER, EVP_CIPHER_free>>;
using TContexteChiffre =
    std::unique_ptr<EVP_CIPHER_CTX, Liberateur<EVP_CIPHER_CTX, EVP_CIPHER_CTX_free>>;
} // namespace

// --- Station options ------------------------------------------------------------------------

bool TCOptionsStation::Charger() {
    // mruCompatibilite is the inverse of the registry flag, and Sauver inverts it back.
    autoDeconnexion = m_options.AutoLogOff();
    mruCompatibilite = !m_options.MRURegistreActif();
    return true;
}

// The transaction flag is ignored: both options go to the registry, not the database.
bool TCOptionsStation::Sauver(bool) {
    m_options.SetAutoLogOff(autoDeconnexion);
    m_options.SetMRURegistreActif(!mruCompatibilite);
    return true;
}

// --- Task command ---------------------------------------------------------------------------

QString TachePdf::TexteAction(const QString& jours, const QString& ordinateur,
                              int codeUtilisateur) {
    return QStringLiteral("-fttopdf:") + jours + QStringLiteral(" -fttopdfComputerName:") +
           ordinateur + QStringLiteral(" -fttopdfid:") + QString::number(codeUtilisateur);
}

QByteArray TachePdf::Rc4(const QByteArray& donnees, const QByteArray& cle) {
    // A library context of its own: the legacy provider is not loaded for the whole process.
    TLib lib(OSSL_LIB_CTX_new());
    // The legacy provider holds RC4, and the default provider is loaded beside it. A missing
    // library context or provider leaves the cipher null, which the check below reports as
    // unavailable.
    TFournisseur ancien(lib ? OSSL_PROVIDER_load(lib.get(), "legacy") : nullptr);
    TFournisseur base(lib ? OSSL_PROVIDER_load(lib.get(), "default") : nullptr);
    // The holders are declared in order of dependence and destroyed in reverse, so the context and
    // cipher are freed before the providers are unloaded and the library context is freed.
    TChiffre rc4(ancien ? EVP_CIPHER_fetch(lib.get(), "RC4", nullptr) : nullptr);
    TContexteChiffre ctx(EVP_CIPHER_CTX_new());
    if (!rc4 || !ctx)
        throw EErreur(QStringLiteral("Le chiffrement RC4 n'est pas disponible sur ce poste "
                                     "(fournisseur « legacy » d'OpenSSL absent)."));
    // RC4 is a stream cipher whose output is as long as its input; the extra 16 bytes are room for
    // the final call, and the buffer is cut to the bytes actually written.
    QByteArray sortie(donnees.size() + 16, '\0');
    int n = 0, fin = 0;
    const auto* entree = reinterpret_cast<const unsigned char*>(donnees.constData());
    auto* out = reinterpret_cast<unsigned char*>(sortie.data());
    // The cipher is set first, then the key length taken from cle, then the key itself: the length
    // must be on the context before a key of a size other than the default is loaded.
    const bool ok = EVP_EncryptInit_ex2(ctx.get(), rc4.get(), nullptr, nullptr, nullptr) == 1 &&
                    EVP_CIPHER_CTX_set_key_length(ctx.get(), int(cle.size())) == 1 &&
                    EVP_EncryptInit_ex2(ctx.get(), nullptr,
                                        reinterpret_cast<const unsigned char*>(cle.constData()),
                                        nullptr, nullptr) == 1 &&
                    EVP_EncryptUpdate(ctx.get(), out, &n, entree, int(donnees.size())) == 1 &&
                    EVP_EncryptFinal_ex(ctx.get(), out + n, &fin) == 1;
    if (!ok)
        throw EErreur(QStringLiteral("Le chiffrement RC4 a échoué."));
    sortie.truncate(n + fin);
    return sortie;
}

QString TachePdf::Chiffrer(const QString& texte, const QString& phrase) {
    if (phrase.isEmpty())
        throw EErreur(QStringLiteral(
            "La phrase de chiffrement de la tâche planifiée (valeur « PhraseTacheEmpreintes » "
            "des options de la station) est vide : la tâche ne peut pas être programmée."));
    // The key is the 20-byte SHA-1 digest of the passphrase's Windows-1252 bytes, so a given
    // phrase always gives the same key.
    const QByteArray cle =
        QCryptographicHash::hash(Cp1252::encoder(phrase), QCryptographicHash::Sha1);
    // Base64 output is plain ASCII, hence the Latin-1 conversion.
    return QString::fromLatin1(Rc4(Cp1252::encoder(texte), cle).toBase64());
}

TachePdf::TTache TachePdf::Preparer(const TDemande& d) {
    // The days go into another program's command line: digits only.
    static const QRegularExpression chiffres(QStringLiteral("^[0-9]{1,5}$"));
    const QString jours = d.jours.trimmed();
    // The trimmed days must be 1 to 5 digits: " 30 " passes as 30, while -3 or 3.5 is refused; the
    // message quotes the text as typed.
    if (!chiffres.match(jours).hasMatch())
        throw EErreur(QStringLiteral("Le nombre de jours doit être un nombre entier "
                                     "(uniquement des chiffres) : « %1 » n'est pas accepté.")
                          .arg(d.jours));
    TTache t;
    t.heure =
        entierDans(d.heures, 0, 23,
                   QStringLiteral("L'heure de la tâche doit être un nombre entier de 0 à 23."));
    t.minute = entierDans(
        d.minutes, 0, 59,
        QStringLiteral("Les minutes de la tâche doivent être un nombre entier de 0 à 59."));
    // A line break in the folder would split the crontab entry into several lines.
    if (d.dossierApplication.contains(QLatin1Char('\n')) ||
        d.dossierApplication.contains(QLatin1Char('\r')))
        throw EErreur(QStringLiteral("Le dossier de l'application ne peut pas être planifié."));
    t.dossier = d.dossierApplication;
    // The program is the executable in that folder, joined with a '/' separator.
    t.programme = QDir(d.dossierApplication).filePath(QStringLiteral("salvio.exe"));
    // The whole action text travels as one enciphered argument, so the days, workstation and user
    // code appear in the crontab line only enciphered.
    t.arguments = {QStringLiteral("-hidenaction:") +
                   Chiffrer(TexteAction(jours, d.ordinateur, d.codeUtilisateur), d.phrase)};
    return t;
}

// --- Crontab --------------------------------------------------------------------------------

QString TCTachesPlanifiees::Marqueur(const QString& nom) {
    return kPrefixeMarqueur + nom;
}

QString TCTachesPlanifiees::Ligne(const TachePdf::TTache& t) {
    QString commande = QStringLiteral("cd ") + motShell(t.dossier) + QStringLiteral(" && ") +
                       motShell(t.programme);
    for (const QString& a : t.arguments)
        commande += QLatin1Char(' ') + motShell(a);
    // With dossier /opt/app, programme /opt/app/salvio.exe, minute 5 and heure 3, the line is 5 3
    // * * * cd '/opt/app' && '/opt/app/salvio.exe' '-hidenaction:…'; cron reads the minute before
    // the hour, hence the minute in %1.
    return QStringLiteral("%1 %2 * * * ").arg(t.minute).arg(t.heure) + commande;
}

bool TCTachesPlanifiees::EstLigneProgramme(const QByteArray& ligne) {
    // Also the lines of earlier versions, which escaped '%' inside the quotes.
    static const QRegularExpression forme(
        QStringLiteral("^[0-9]{1,2} [0-9]{1,2} \\* \\* \\* cd '.*' && '(.*/)?salvio\\.exe' "
                       "'-hidenaction:[A-Za-z0-9+/=]*'$"));
    // Latin-1 maps each byte to one character: the pattern sees the bytes as they are.
    return forme.match(QString::fromLatin1(ligne)).hasMatch();
}

TCTachesPlanifiees::TLignes TCTachesPlanifiees::lignes() {
    // The table is read afresh on each call; nothing is kept between calls.
    const QByteArray texte = m_planificateur.lire();
    if (texte.isEmpty())
        return {};
    // "a\nb\n" splits into a, b and an empty last element, which is dropped; ecrire adds the
    // newline back after every line.
    TLignes l = texte.split('\n');
    // The newline that ends the last line; blank lines before it are the user's.
    if (l.back().isEmpty())
        l.removeLast();
    return l;
}

void TCTachesPlanifiees::ecrire(const TLignes& lignes) {
    QByteArray texte;
    for (const QByteArray& l : lignes)
        texte += l + '\n';
    m_planificateur.ecrire(texte);
}

int TCTachesPlanifiees::chercher(const TLignes& lignes, const QString& partieNom) {
    // The prefix must start the line; the text is then searched anywhere in the rest, byte for
    // byte and case-sensitive.
    const QByteArray prefixe = kPrefixeMarqueur.toUtf8();
    const QByteArray partie = partieNom.toUtf8();
    for (int i = 0; i < lignes.size(); ++i)
        if (lignes[i].startsWith(prefixe) && lignes[i].mid(prefixe.size()).contains(partie))
            return i;
    return -1;
}

void TCTachesPlanifiees::retirer(TLignes& lignes, int index) {
    lignes.removeAt(index);
    // The task's own line follows its marker; a marker left alone heads nothing of ours.
    if (index < lignes.size() && EstLigneProgramme(lignes[index]))
        lignes.removeAt(index);
}

QStringList TCTachesPlanifiees::Noms() {
    const QByteArray prefixe = kPrefixeMarqueur.toUtf8();
    QStringList noms;
    // The whole remainder of a marker line is the name, decoded from UTF-8; the task line after it
    // is not checked.
    for (const QByteArray& l : lignes())
        if (l.startsWith(prefixe))
            noms.append(QString::fromUtf8(l.mid(prefixe.size())));
    return noms;
}

bool TCTachesPlanifiees::Existe(const QString& partieNom) {
    return chercher(lignes(), partieNom) >= 0;
}

bool TCTachesPlanifiees::Supprimer(const QString& partieNom) {
    TLignes l = lignes();
    const int i = chercher(l, partieNom);
    if (i < 0)
        return false;
    // The table is written back only when a task was found, so a miss leaves the crontab
    // untouched.
    retirer(l, i);
    ecrire(l);
    return true;
}

void TCTachesPlanifiees::Remplacer(const QString& nom, const TachePdf::TTache& tache) {
    TLignes l = lignes();
    const int i = chercher(l, nom);
    // The old marker and its line leave their place and the new pair is appended at the end, so a
    // replaced task moves to the end of the table; a name that matches nothing simply adds the
    // task.
    if (i >= 0)
        retirer(l, i);
    l.append(Marqueur(nom).toUtf8());
    l.append(Ligne(tache).toUtf8());
    ecrire(l);
}
