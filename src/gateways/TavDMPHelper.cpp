/*
 * Reads the agency's terminology files into code lists, writes and reads a practitioner's
 * shared-record configuration as INI text, and drives the shared-record client. File bytes go
 * through decoder, which separates a clean read from a wrong encoding or a final line cut short;
 * the decoded lines are then split into entries keyed by code. TavDMPHelper owns the client. Each
 * public call goes through appeler, which turns a missing or failing client into a reason in Panne
 * and drops the client. The record and template calls then read the client's answer and run the
 * completion handler. Settings come from practice-wide option rows.
 */
#include "gateways/TavDMPHelper.h"

#include "core/CConnexion.h"
#include "platform/ClientDMP.h"
#include "platform/Cp1252.h"
#include "platform/Disposition.h"
#include "platform/ErreursSysteme.h"
#include "platform/Exception.h"
#include "platform/FichierIni.h"
#include "platform/OutilsTiers.h"

#include <QCollator>
#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QLocale>
#include <QStringDecoder>

#include <algorithm>

namespace {

const QString kIni = QStringLiteral("INI");

enum class Lecture { Lu, Encodage, Tronque };

// Decodes without state carried between calls; returns false when any sequence is invalid in the
// encoding, with the text still set to what was decoded.
bool decoderStrict(QStringConverter::Encoding encodage, QByteArrayView octets, QString& texte) {
    QStringDecoder d(encodage, QStringConverter::Flag::Stateless);
    texte = d.decode(octets);
    return !d.hasError();
}

// Qt's UTF-16 decoder lets lone surrogates through.
bool utf16Valide(const QString& texte) {
    // A high surrogate followed by a low one is a valid pair, and both are passed over; any other
    // surrogate, including a high one in last place, fails the text.
    for (qsizetype i = 0; i < texte.size(); ++i) {
        const QChar c = texte.at(i);
        if (c.isHighSurrogate() && i + 1 < texte.size() && texte.at(i + 1).isLowSurrogate())
            ++i;
        else if (c.isSurrogate())
            return false;
    }
    return true;
}

// True when no byte has its top bit set, and also for no bytes at all.
bool ascii(QByteArrayView octets) {
    return std::all_of(octets.begin(), octets.end(),
                       [](char c) { return (static_cast<unsigned char>(c) & 0x80) == 0; });
}

// Length of the final UTF-8 sequence when it is cut short, 0 otherwise.
int sequenceCoupee(QByteArrayView o) {
    // Looks back at most three bytes for the lead byte of the last sequence. An ending of C3 gives
    // 1 (two bytes expected, one present). E2 82 gives 2, and E2 82 AC gives 0 because the whole
    // sequence is present.
    for (int n = 1; n <= 3 && n <= o.size(); ++n) {
        const auto c = static_cast<unsigned char>(o.at(o.size() - n));
        if ((c & 0xC0) == 0x80)
            continue; // continuation byte: look further back
        const int attendu = (c & 0xE0) == 0xC0   ? 2
                            : (c & 0xF0) == 0xE0 ? 3
                            : (c & 0xF8) == 0xF0 ? 4
                                                 : 1;
        return attendu > n ? n : 0;
    }
    // When the last three bytes are all continuation bytes, no lead byte is found and the ending
    // counts as whole.
    return 0;
}

// The agency's files come in Windows-1252, UTF-8 or UTF-16 with a byte order mark.
Lecture decoder(QByteArrayView o, QString& texte) {
    // With the UTF-8 mark, a body that fails only because its last sequence is cut is reported as
    // Tronque, with the cut bytes left out; any other failure is Encodage.
    if (o.startsWith("\xEF\xBB\xBF")) {
        const QByteArrayView corps = o.sliced(3);
        if (decoderStrict(QStringConverter::Utf8, corps, texte))
            return Lecture::Lu;
        const int coupe = sequenceCoupee(corps);
        if (coupe && decoderStrict(QStringConverter::Utf8, corps.chopped(coupe), texte))
            return Lecture::Tronque;
        return Lecture::Encodage;
    }
    const bool le = o.startsWith("\xFF\xFE"), be = o.startsWith("\xFE\xFF");
    if (le || be) {
        QByteArrayView corps = o.sliced(2);
        // An odd body cannot be whole UTF-16, so its last byte is dropped and the read is reported
        // as cut short.
        const bool impair = corps.size() % 2 != 0;
        if (impair)
            corps.chop(1);
        if (!decoderStrict(le ? QStringConverter::Utf16LE : QStringConverter::Utf16BE, corps,
                           texte) ||
            !utf16Valide(texte))
            return Lecture::Encodage;
        return impair ? Lecture::Tronque : Lecture::Lu;
    }
    // Zero bytes: UTF-16 or UTF-32 without a mark, or not a text at all.
    if (o.contains('\0'))
        return Lecture::Encodage;
    // Without a mark, valid UTF-8 is tried first; pure ASCII always passes this test.
    if (decoderStrict(QStringConverter::Utf8, o, texte))
        return Lecture::Lu;
    const int coupe = sequenceCoupee(o);
    // A cut ending counts as UTF-8 only when the bytes before it already hold valid non-ASCII
    // UTF-8. For "abc" followed by the single byte E9, the part before the cut is ASCII, so the
    // whole text goes to Windows-1252 instead.
    if (coupe && !ascii(o.chopped(coupe)) &&
        decoderStrict(QStringConverter::Utf8, o.chopped(coupe), texte))
        return Lecture::Tronque;
    // Whatever is left is read as Windows-1252 and reported as a clean read.
    texte = Cp1252::decoder(o.toByteArray());
    return Lecture::Lu;
}

QStringList lignes(const QString& texte) {
    // Splits on LF and drops one CR at each line end, so LF and CR LF files give the same lines; a
    // text that ends with a line end gives an empty last line.
    QStringList l = texte.split(QLatin1Char('\n'));
    for (QString& s : l)
        if (s.endsWith(QLatin1Char('\r')))
            s.chop(1);
    return l;
}

QString surUneLigne(QString valeur) {
    // CR LF is replaced first so that it becomes one blank, not two.
    valeur.replace(QLatin1String("\r\n"), QLatin1String(" "));
    valeur.replace(QLatin1Char('\r'), QLatin1Char(' '));
    valeur.replace(QLatin1Char('\n'), QLatin1Char(' '));
    return valeur;
}

FichierIni::Contenu contenuIni(const QString& texte) {
    FichierIni::Contenu c;
    c.lignes = lignes(texte);
    return c;
}

QString lireIni(const QString& texte, const QString& section, const QString& cle,
                const QString& defaut = QString()) {
    QString valeur;
    return FichierIni::lire(contenuIni(texte), section, cle, valeur) ? valeur : defaut;
}

} // namespace

// --- Code lists -------------------------------------------------------------------------------

bool TCCodeList::Charger(const QString& fichier, const QString& prefixe, QString& erreur) {
    // Existence and size are checked before opening, so an oversize file is refused without being
    // read.
    const QFileInfo info(fichier);
    if (!info.exists()) {
        erreur = QStringLiteral("Fichier de terminologie introuvable : ") + fichier;
        return false;
    }
    if (info.size() > kTailleMax) {
        erreur = QStringLiteral("Le fichier de terminologie %1 est trop volumineux pour être "
                                "une liste de codes : il n'a pas été lu.")
                     .arg(fichier);
        return false;
    }
    QFile f(fichier);
    if (!f.open(QIODevice::ReadOnly)) {
        erreur = QStringLiteral("Impossible de lire le fichier de terminologie %1 : %2")
                     .arg(fichier, TexteErreurFichier(f));
        return false;
    }
    // The read is capped at kTailleMax bytes even if the file grew after the size check.
    return ChargerOctets(f.read(kTailleMax), prefixe, fichier, erreur);
}

bool TCCodeList::ChargerOctets(const QByteArray& octets, const QString& prefixe, const QString& nom,
                               QString& erreur) {
    QString texte;
    const Lecture lecture = decoder(octets, texte);
    if (lecture == Lecture::Encodage) {
        erreur = QStringLiteral("Le fichier de terminologie %1 n'est pas dans un encodage "
                                "attendu (Windows-1252, UTF-8, ou UTF-16 avec marque d'ordre "
                                "des octets) : il n'a pas été lu.")
                     .arg(nom);
        return false;
    }
    // The line cut while being written is left out.
    if (lecture == Lecture::Tronque)
        texte.truncate(texte.lastIndexOf(QLatin1Char('\n')) + 1);
    const QStringList l = lignes(texte);
    // Entries are added before any error is returned, so a file refused as cut short still leaves
    // its whole entries in the list.
    const int ajoutes = AjouterLignes(texte, prefixe);
    // A last line without its line end that is not a whole entry was cut while being written.
    const QString& derniere = l.last();
    // A last line counts as cut when it belongs to the list but does not have exactly two
    // separators. A file that ends with a line end has an empty last line and never trips this
    // test.
    const bool ligneCoupee = !derniere.isEmpty() && derniere.startsWith(prefixe) &&
                             derniere.count(QLatin1Char(';')) != 2;
    if (lecture == Lecture::Tronque || ligneCoupee) {
        erreur = QStringLiteral("Le fichier de terminologie %1 est tronqué : sa dernière ligne "
                                "est incomplète et a été ignorée.")
                     .arg(nom);
        return false;
    }
    // The no-entry error applies only while the list is still empty; a file that adds nothing to a
    // list already filled still succeeds.
    if (ajoutes == 0 && !Count()) {
        erreur = QStringLiteral("Le fichier de terminologie %1 ne contient aucune entrée de la "
                                "terminologie %2.")
                     .arg(nom, prefixe);
        return false;
    }
    return true;
}

int TCCodeList::AjouterLignes(const QString& texte, const QString& prefixe) {
    int ajoutes = 0;
    for (const QString& ligne : lignes(texte)) {
        if (!ligne.startsWith(prefixe))
            continue;
        // A label that holds a semicolon makes four fields, so that line is skipped.
        const QStringList champs = ligne.split(QLatin1Char(';'));
        // An entry without a code could never be found again.
        if (champs.size() != 3 || champs.at(1).isEmpty() || m_items.contains(champs.at(1)))
            continue;
        Ajouter(champs.at(1), champs.at(2), champs.at(0));
        ++ajoutes;
    }
    return ajoutes;
}

void TCCodeList::Ajouter(const QString& code, const QString& libelle, const QString& oid) {
    // A duplicate code keeps the entry already held.
    if (!m_items.contains(code))
        m_items.insert(code, TCCodeListItem{code, libelle, oid});
}

const TCCodeListItem* TCCodeList::Trouver(const QString& code) const {
    const auto it = m_items.constFind(code);
    return it == m_items.constEnd() ? nullptr : &it.value();
}

QList<const TCCodeListItem*> TCCodeList::ParLibelle() const {
    QList<const TCCodeListItem*> l;
    l.reserve(m_items.size());
    // The pointers point into the hash, so the result can be used only while the list is not
    // changed.
    for (const TCCodeListItem& item : m_items)
        l.append(&item);
    // In the French order, whatever the station's language: case and accents come second.
    QCollator ordre{QLocale(QLocale::French, QLocale::France)};
    ordre.setCaseSensitivity(Qt::CaseInsensitive);
    std::sort(l.begin(), l.end(), [&ordre](const TCCodeListItem* a, const TCCodeListItem* b) {
        const int c = ordre.compare(a->libelle, b->libelle);
        // Labels the collator finds equal are ordered by code, so the result does not depend on
        // the hash's order.
        return c != 0 ? c < 0 : a->code < b->code;
    });
    return l;
}

// --- Configuration text -----------------------------------------------------------------------

QString TConfigurationDMP::Texte() const {
    QString t;
    // Each value is flattened to one line and ended by CR LF; a section is written as a key with
    // an empty value, so "[STRUCTURE]" stands alone on its line.
    const auto ligne = [&t](const char* cle, const QString& valeur) {
        t += QLatin1String(cle) + surUneLigne(valeur) + QLatin1String("\r\n");
    };
    // A chosen entry is written as its code, its OID and its label, under the three keys given.
    const auto entree = [&ligne](const char* code, const char* oid, const char* libelle,
                                 const TCCodeListItem& item) {
        ligne(code, item.code);
        ligne(oid, item.oid);
        ligne(libelle, item.libelle);
    };
    ligne("[STRUCTURE]", QString());
    ligne("StructIdNat=", structIdNat);
    ligne("StructName=", structName);
    entree("secteurActiviteCode=", "secteurActiviteOID=", "secteurActiviteDisplayName=",
           secteurActivite);
    ligne("[MEDECIN]", QString());
    ligne("family=", family);
    ligne("given=", given);
    ligne("PSIdNat=", psIdNat);
    ligne("authorSpecialtyPrefix=", authorSpecialtyPrefix);
    entree("practiceSettingCode=", "practiceSettingOID=", "practiceSettingDisplayName=",
           practiceSetting);
    entree("subjectRole1Code=", "subjectRole1OID=", "subjectRole1DisplayName=", subjectRole1);
    entree("subjectRole2Code=", "subjectRole2OID=", "subjectRole2DisplayName=", subjectRole2);
    return t;
}

TConfigurationDMP TConfigurationDMP::Lire(const QString& texte) {
    const FichierIni::Contenu c = contenuIni(texte);
    // A key that is not found gives the default, which is empty unless another default is passed.
    const auto lire = [&c](const char* section, const char* cle, const QString& defaut = {}) {
        QString v;
        return FichierIni::lire(c, QLatin1String(section), QLatin1String(cle), v) ? v : defaut;
    };
    TConfigurationDMP r;
    r.structName = lire("STRUCTURE", "StructName");
    r.structIdNat = lire("STRUCTURE", "StructIdNat");
    r.secteurActivite.code = lire("STRUCTURE", "secteurActiviteCode");
    r.family = lire("MEDECIN", "family");
    r.given = lire("MEDECIN", "given");
    r.psIdNat = lire("MEDECIN", "PSIdNat");
    // Without the key, the prefix falls back to G15, the same value a new configuration starts
    // with.
    r.authorSpecialtyPrefix = lire("MEDECIN", "authorSpecialtyPrefix", QStringLiteral("G15"));
    r.practiceSetting.code = lire("MEDECIN", "practiceSettingCode");
    r.subjectRole1.code = lire("MEDECIN", "subjectRole1Code");
    r.subjectRole2.code = lire("MEDECIN", "subjectRole2Code");
    return r;
}

QString TDescriptionModele::DateMaj() const {
    return lireIni(texte, QStringLiteral("TD1_5"), QStringLiteral("date_maj"));
}

QString TDescriptionModele::Url() const {
    return lireIni(texte, QStringLiteral("TD1_5"), QStringLiteral("url"));
}

// --- Client driver ------------------------------------------------------------------------

TavDMPHelper::TavDMPHelper(TCConnexion& connexion, QString dossierTemporaire)
    : m_connexion(connexion), m_dossierTemporaire(std::move(dossierTemporaire)) {
    creerClient();
}

TavDMPHelper::~TavDMPHelper() = default;

void TavDMPHelper::creerClient() {
    // Cleared first, so an empty m_absence after this means no client was given and no error was
    // raised.
    m_absence.clear();
    try {
        m_client = ClientDMP::CreerClient();
        if (!m_client || optionEntier(QStringLiteral("DMP.TRACES")) != 1)
            return;
        m_client->ecrire(QStringLiteral("traceEnabled"), QStringLiteral("1"));
        QString dossier = m_dossierTemporaire;
        // A separator is added unless the folder already ends in either slash, so the folder
        // passed on always ends with one.
        if (!dossier.endsWith(QLatin1Char('/')) && !dossier.endsWith(QLatin1Char('\\')))
            dossier += QDir::separator();
        m_client->ecrire(QStringLiteral("traceFolder"), dossier);
        m_client->ecrire(QStringLiteral("traceRequestPrefixFile"), QStringLiteral("REQUETE_LPS_"));
        m_client->ecrire(QStringLiteral("traceResponsePrefixFile"), QStringLiteral("REPONSE_DMP_"));
    } catch (const EErreur& e) {
        m_absence = e.message();
        m_client.reset();
    }
}

int TavDMPHelper::optionEntier(const QString& nom) {
    // Reads the practice-wide row, where code_medecin is -1, chosen by its mnemonic.
    return m_connexion.lookupInt(QStringLiteral("valeur_num"), QStringLiteral("OPT_PARAM_MEDECIN"),
                                 QStringLiteral("code_medecin=-1 and mnemonique=:m"),
                                 {{QStringLiteral(":m"), nom}});
}

QString TavDMPHelper::optionTexte(const QString& nom) {
    QString valeur;
    m_connexion.lookupString(QStringLiteral("valeur_chaine"), QStringLiteral("OPT_PARAM_MEDECIN"),
                             QStringLiteral("code_medecin=-1 and mnemonique=:m"), valeur,
                             {{QStringLiteral(":m"), nom}});
    return valeur;
}

QString TavDMPHelper::BlocProxy(const QString& hote, const QString& domaine, const QString& login,
                                const QString& motDePasse) {
    if (hote.isEmpty())
        return QString();
    // The block opens with CR LF, so it starts on its own line after the configuration. With host
    // p and login u only, it is "\r\n[PROXY]\r\nPROXY.HOST=p\r\nPROXY.LOGIN=u"; an empty part adds
    // no key.
    QString bloc = QStringLiteral("\r\n[PROXY]\r\nPROXY.HOST=") + hote;
    if (!domaine.isEmpty())
        bloc += QStringLiteral("\r\nPROXY.DOMAIN=") + domaine;
    if (!login.isEmpty())
        bloc += QStringLiteral("\r\nPROXY.LOGIN=") + login;
    if (!motDePasse.isEmpty())
        bloc += QStringLiteral("\r\nPROXY.PWD=") + motDePasse;
    return bloc;
}

namespace {
// The folders the vendor library is looked for in, as the user reads them.
QString placesOutils() {
    const Disposition d = DispositionCourante();
    if (d.installee)
        return d.outils;
    return QStringLiteral("le dossier du programme et dans ") +
           QLatin1String(OutilsTiers::kDossierInstalle);
}
} // namespace

// Runs one call of the client; a client that cannot answer leaves its reason in Panne and is
// let go (the next Initialiser starts a new one).
template <class F> bool TavDMPHelper::appeler(F appel) {
    // Panne is cleared first, so after a call it is empty exactly when the client was reached.
    Panne.clear();
    if (!m_client) {
        // Without a client, the kept load error is reported; if there is none, the message names
        // the missing library and where it was looked for. Message gets the same text.
        Panne = !m_absence.isEmpty()
                    ? m_absence
                    : QStringLiteral("Le client DMP est absent : la librairie %1 est introuvable "
                                     "dans %2.")
                          .arg(QLatin1String(ClientDMP::kNomBibliotheque), placesOutils());
        Message = Panne;
        return false;
    }
    try {
        return appel(*m_client);
    } catch (const EErreur& e) {
        // A client that throws is released and its error is kept, so later calls report that error
        // until Initialiser creates a new client.
        m_absence = e.message();
        Panne = m_absence;
        Message = Panne;
        m_client.reset();
        return false;
    }
}

void TavDMPHelper::Initialiser() {
    const QString sha1 = optionTexte(QStringLiteral("DMP.AC-CLASSE4.SHA1"));
    const int environnement = optionEntier(QStringLiteral("DMP.ENVIRONMENT"));
    const QString guid = optionTexte(QStringLiteral("DMP.SITE_GUID"));
    // A client dropped by an earlier failure, or never loaded, is created again here.
    if (!m_client)
        creerClient();
    QString motDePasse = optionTexte(QStringLiteral("PROXY.PWD"));
    QString texte =
        Configuration + BlocProxy(optionTexte(QStringLiteral("PROXY.HOST")),
                                  optionTexte(QStringLiteral("PROXY.DOMAIN")),
                                  optionTexte(QStringLiteral("PROXY.LOGIN")), motDePasse);
    // The client receives the environment, the certificate hash, the site GUID, and the
    // configuration followed by the proxy block. Its result is not kept: Panne tells whether the
    // client was reached, and neither the answer is read nor the handler called.
    appeler([&](IClientDMP& c) { return c.InitClient(environnement, true, sha1, texte, guid); });
    // The password is held no longer than the call.
    motDePasse.fill(QChar(0));
    texte.fill(QChar(0));
}

bool TavDMPHelper::VerifierCertificats() {
    return appeler([this](IClientDMP& c) {
        if (!c.certificatsCheck()) {
            // A failed check takes its message from the client's answer; a failed selection uses a
            // fixed text.
            Message = c.lire(QStringLiteral("dmpResponseMessage"));
            return false;
        }
        if (!c.certificatSelect()) {
            Message = QStringLiteral("Error certificatSelect, carte absente du lecteur");
            return false;
        }
        return true;
    });
}

bool TavDMPHelper::DmpExiste() {
    // Existe is false both when no record exists and when the client could not be reached; Panne
    // tells the two apart.
    Existe = appeler([this](IClientDMP& c) { return c.dmpExists(IdentifiantPatient, false); });
    terminer();
    return Existe;
}

void TavDMPHelper::VerifierMiseAJourModele() {
    appeler([](IClientDMP& c) { return c.asipPDF_CheckForUpdate(false); });
    terminer();
}

void TavDMPHelper::TelechargerModele() {
    appeler([this](IClientDMP& c) {
        return c.asipPDF_Download(AdresseTelechargement, FichierTelechargement, false);
    });
    terminer();
}

void TavDMPHelper::LireReponse() {
    ActionDemandee.clear();
    // After a failed reach, the response fields are emptied, but Message keeps the reason that
    // appeler put there.
    if (!Panne.isEmpty()) {
        Code.clear();
        Transaction.clear();
        DonneesFormatees.clear();
        return;
    }
    try {
        Message = m_client->lire(QStringLiteral("dmpResponseMessage"));
        Code = m_client->lire(QStringLiteral("dmpResponseCode"));
        Transaction = m_client->lire(QStringLiteral("dmpTransaction"));
        DonneesFormatees = m_client->lire(QStringLiteral("dmpResponsePreFormatedData"));
    } catch (const EErreur&) {
        // What could not be read stays as it was.
    }
}

void TavDMPHelper::terminer() {
    // The handler runs after the answer has been read, so it sees this call's fields.
    LireReponse();
    if (m_finAppel)
        m_finAppel(*this);
}

bool BibliothequeDMPPresente() {
    // Only the library's path is looked for; no client is loaded.
    return !ClientDMP::CheminBibliotheque().isEmpty();
}
