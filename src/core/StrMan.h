#pragma once

#include <QDateTime>
#include <QString>
#include <QStringList>
#include <QVariant>

#include <bitset>

// A set of characters of the Windows code page (delimiters, character classes).
class TJeuCaracteres {
public:
    TJeuCaracteres() = default;
    // The characters of the text.
    static TJeuCaracteres de(const QString& caracteres);
    // Word boundaries: codes 1 to 47, 58 to 64, 91 to 95 and 123 to 126.
    static TJeuCaracteres separateursMots();
    bool contient(QChar c) const;
    void ajouter(QChar c);

private:
    std::bitset<256> m_bits;
};

// The string toolkit. Positions are 1-based; case folding goes through the Windows-1252
// upper- and lower-case maps built at creation ("é" <-> "É").
class TStringManager {
public:
    TStringManager();

    QChar Upper(QChar c) const;
    QChar Lower(QChar c) const;

    int Pos(const QString& sub, const QString& text, int from = 1) const;
    int PosNoCase(const QString& sub, const QString& text, int from = 1) const;
    QString After(const QString& sub, const QString& text, int from = 1) const;
    QString AfterNoCase(const QString& sub, const QString& text, int from = 1) const;
    QString Before(const QString& sub, const QString& text, int from = 1) const;
    QString LeftStr(const QString& text, int n) const;
    QString RightStr(const QString& text, int n) const;
    QString CopyFrom(const QString& text, int p) const;
    QString TrimStr(const QString& text, bool upper = false) const;
    QString Compact(const QString& text, bool upper = false) const;
    QString WordN(const QString& text, int n, const TJeuCaracteres& delimiters) const;
    // Appends to the list every non-empty run of characters outside the delimiters.
    void Split(const QString& text, QStringList& list, const TJeuCaracteres& delimiters) const;
    // A null list raises "aList=nil" at location "Parse".
    void Parse(const QString& separator, const QString& text, bool skipLeading, bool trimItems,
               QStringList* list) const;
    QString ReplaceStr(const QString& find, const QString& by, const QString& text,
                       const TJeuCaracteres& delimiters, bool wholeWord, bool ignoreCase,
                       bool firstOnly) const;
    QString ReplaceChar(QChar a, QChar b, const QString& text, bool ignoreCase) const;
    bool StartsWith(const QString& prefix, const QString& text, bool ignoreCase) const;
    QString RemovePrefix(const QString& prefix, const QString& text, bool ignoreCase) const;
    int CountChars(const QString& text, const TJeuCaracteres& set) const;
    QString PadRight(const QString& text, int width, QChar ch) const;
    QString PadLeft(const QString& text, int width, QChar ch) const;
    QString UpperStr(const QString& text) const;
    QString LowerStr(const QString& text) const;

private:
    char16_t m_upper[256];
    char16_t m_lower[256];
};

// The process-wide toolkit.
TStringManager& StrMan();

// "%" in a message template replaced by a value (every occurrence).
QString RemplacerPourcent(const QString& modele, const QString& valeur);

// --- Multi-line texts in the database ----------------------------------------------------

// A multi-line text as it is written to the database: every line break (CR LF, LF alone or CR
// alone) becomes CR LF, the form the practice's other program reads.
QString MemoVersBase(const QString& texte);
// A multi-line text read from the database, whichever line breaks it holds (CR LF, LF alone or
// CR alone, side by side in old rows), with LF alone, as editors and line lists take it.
QString MemoDepuisBase(const QString& texte);
// What a memo's save writes: the stored text itself when its lines are unchanged (so that
// showing a memo and leaving it never rewrites the other program's line breaks), otherwise the
// text with CR LF breaks.
QString MemoAEcrire(const QString& stocke, const QString& texte);

// --- The executable's environment -------------------------------------------------------

QString DossierApplication();
QString DossierTemporaire();
QString NomOrdinateur();
QString CheminUNC(const QString& chemin);
// "major.minor.release.build" ("major.minor rév release.build" with avecRev); "x.x.x" when the
// executable has no version.
QString VersionFichier(bool avecRev = false);
int VersionWindows();
QString ExecutableAssocie(const QString& extension);
void LancerEnAdministrateur(const QString& fichier, const QString& parametres);

// --- Paths written the Windows way or the Linux way ------------------------------------

// The separator a path uses: "/" for a path written with "/" only, "\" otherwise.
QChar SeparateurDe(const QString& chemin);
// The path with a final separator ("\" for an empty path).
QString AvecSeparateurFinal(const QString& chemin);
QString JoindreChemin(const QString& dossier, const QString& nom);
// The full form of a path, "." and ".." folded (ExpandFileName); keeps its separators.
QString CheminComplet(const QString& chemin);
// A path as the local file system takes it.
QString CheminLocal(const QString& chemin);
bool FichierExiste(const QString& chemin);
bool DossierExiste(const QString& chemin);

// --- Values -----------------------------------------------------------------------------

QString VarVersChaine(const QVariant& v, const QString& defaut);
int VarVersEntier(const QVariant& v, int defaut);
double VarVersReel(const QVariant& v, double defaut);
bool EstEntier(const QString& texte);
bool EstReel(const QString& texte, double& valeur);
// Sets the code that DerniereErreurEstDate returns: 0 success, 1 no separator occurs exactly
// twice, 2 the conversion failed.
bool EstDate(const QString& texte, bool formatFrancais);
int DerniereErreurEstDate();
void AjouterSeparateur(QString& texte, const QString& element, const QString& separateur);
bool EstRtf(const QString& texte);
// The plain text of an RTF document.
// A run of an RTF document: text in one format, or the end of a paragraph.
struct TSegmentRtf {
    QString texte;
    bool gras = false, italique = false, souligne = false;
    QString couleur; // "#rrggbb", empty for the default
    int demiPoints = 0;
    QString police; // font family, empty for the default
    bool finParagraphe = false;
    bool memeFormat(const TSegmentRtf& autre) const;
};
// The runs of a document, in order (fonts and colours resolved from its tables).
QList<TSegmentRtf> LireRtf(const QString& rtf);
QString RtfVersTexte(const QString& rtf);

// --- Files ------------------------------------------------------------------------------

// Private-profile read (values cut at 511 characters) and write.
void LireIni(const QString& fichier, const QString& section, const QString& cle, QString& valeur,
             const QString& defaut);
void EcrireIni(const QString& fichier, const QString& section, const QString& cle,
               const QString& valeur);
void CopierFichier(const QString& source, const QString& cible);
bool EffacerFichier(const QString& nom);
QDateTime DateFichier(const QString& nom);
// The mark a Windows station puts on a downloaded file lives in its stream "Zone.Identifier";
// on a Linux share that stream is the extended attribute kAttributZone (Samba streams_xattr).
// When the file exists and the stream holds text, empties it and puts the file's date back.
// True unless an error occurred.
inline constexpr const char* kAttributZone = "user.DosStream.Zone.Identifier:$DATA";
bool SupprimerMarqueZone(const QString& nom);
