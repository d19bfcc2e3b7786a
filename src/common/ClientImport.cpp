#include "common/ClientImport.h"

#include "common/ClientChecks.h"
#include "common/CsvQt.h"
#include "common/ShownText.h"
#include "platform/db/FieldValue.h"
#include "platform/jet/Database.h"
#include "platform/jet/TableReader.h"
#include "platform/jet/TableWriter.h"

#include <QCoreApplication>
#include <QFile>
#include <QHash>
#include <QRegularExpression>

#include <algorithm>
#include <functional>
#include <stdexcept>

namespace {

const char* const kFullName = "FullName";
const char* const kEmail = "Email";
constexpr std::size_t kPieceSize = 1u << 16;
constexpr int kProgressEvery = 4096;  // rows between two progress calls

// ---- Words of the outcome and the reason ----
// Kept English in the report and the tool's output; the import window shows them translated
// (shownImportText).

constexpr const char* kNew = QT_TRANSLATE_NOOP("ClientImport", "new");
constexpr const char* kAlreadyPresent = QT_TRANSLATE_NOOP("ClientImport", "already present");
constexpr const char* kRefused = QT_TRANSLATE_NOOP("ClientImport", "refused");
constexpr const char* kUnclosedQuote = QT_TRANSLATE_NOOP(
    "ClientImport", "the row cannot be read: a quote opens a field that no quote closes");
constexpr const char* kTextAfterQuote =
    QT_TRANSLATE_NOOP("ClientImport",
                      "the row cannot be read: a quoted field is followed by more text before "
                      "the next delimiter");
constexpr const char* kRowTooLong =
    QT_TRANSLATE_NOOP("ClientImport", "the row cannot be read: it is longer than %L1 bytes");
constexpr const char* kNoName =
    QT_TRANSLATE_NOOP("ClientImport", "no name: the name columns of this row are empty");
constexpr const char* kNoAddress = QT_TRANSLATE_NOOP("ClientImport", "no email address");
constexpr const char* kAddressNotValid =
    QT_TRANSLATE_NOOP("ClientImport", "the email address is not valid: %1");
constexpr const char* kTheFullName = QT_TRANSLATE_NOOP("ClientImport", "the full name");
constexpr const char* kTheAddress = QT_TRANSLATE_NOOP("ClientImport", "the email address");
constexpr const char* kTooManyCharacters = QT_TRANSLATE_NOOP(
    "ClientImport", "%1 has %L2 characters, more than the %L3 the client list holds");
constexpr const char* kLineBreak = QT_TRANSLATE_NOOP("ClientImport", "%1 holds a line break");
constexpr const char* kControlCharacter =
    QT_TRANSLATE_NOOP("ClientImport", "%1 holds the control character %2");
constexpr const char* kNotText = QT_TRANSLATE_NOOP(
    "ClientImport", "holds bytes that are not text in the chosen encoding (shown as �)");
constexpr const char* kFieldCount =
    QT_TRANSLATE_NOOP("ClientImport",
                      "the row has %L1 fields and the header %L2: a delimiter in an unquoted "
                      "field?");
constexpr const char* kFirstOfAddresses =
    QT_TRANSLATE_NOOP("ClientImport", "the first of %L1 addresses taken");
constexpr const char* kInClientList =
    QT_TRANSLATE_NOOP("ClientImport", "the address is already in the client list");
constexpr const char* kSameAddressAs =
    QT_TRANSLATE_NOOP("ClientImport", "the same address as line %L1");

constexpr const char* kImportTexts[] = {
    kNew,          kAlreadyPresent,   kRefused,     kUnclosedQuote,   kTextAfterQuote,
    kRowTooLong,   kNoName,           kNoAddress,   kAddressNotValid, kTooManyCharacters,
    kLineBreak,    kControlCharacter, kNotText,     kFieldCount,      kFirstOfAddresses,
    kInClientList, kSameAddressAs,    kTheFullName, kTheAddress,
};

QString number(qlonglong n) { return QString::number(n); }

// ---- Captions ----

enum class Role { FullName, FirstName, MiddleName, LastName, Organisation, Email, NamePart };

struct Caption {
    Role role;
    int rank;  // lower wins among columns of one role: a primary address over a second one
};

// "E-mail Address", "e_mail address" and "Adresse e-mail" reduced to letters and digits
// without accents, in lower case: "emailaddress", "adresseemail".
QString captionKey(const QString& caption) {
    QString key;
    for (const QChar c : caption.normalized(QString::NormalizationForm_D))
        if (c.isLetterOrNumber()) key += c.toCaseFolded();
    return key;
}

// The captions that the usual address books and spreadsheets write, as captionKey gives them.
const QHash<QString, Caption>& knownCaptions() {
    static const QHash<QString, Caption> captions = [] {
        QHash<QString, Caption> table;
        const auto add = [&](Role role, int rank, std::initializer_list<const char*> keys) {
            for (const char* key : keys) table.insert(QString::fromLatin1(key), {role, rank});
        };
        add(Role::FullName, 0,
            {"fullname", "clientname", "contactname", "displayname", "anzeigename",
             "vollstandigername", "vollername", "nomcomplet", "nomaafficher", "nombrecompleto",
             "nombreparamostrar", "nombremostrado", "nomecompleto", "nomeecognome",
             "nomevisualizzato", "volledigenaam", "weergavenaam", "nomedeexibicao", "nomeexibido"});
        // "Name", "Nom", "Nombre", "Nome", "Naam": the whole name, or one part of it beside the
        // other part (French "Prénom; Nom", Spanish "Nombre; Apellidos", German "Vorname; Name").
        add(Role::NamePart, 0, {"name", "nom", "nombre", "nome", "naam"});
        add(Role::FirstName, 0,
            {"firstname", "givenname", "first", "vorname", "prenom", "primernombre", "voornaam",
             "primeironome", "nomeproprio", "nomedebatismo"});
        add(Role::MiddleName, 0,
            {"middlename", "additionalname", "middle", "zweitervorname", "weiterevornamen",
             "deuxiemeprenom", "secondprenom", "autresprenoms", "segundonombre", "secondonome",
             "tussenvoegsel", "tweedevoornaam", "nomedomeio"});
        add(Role::LastName, 0,
            {"lastname", "surname", "familyname", "last", "nachname", "familienname",
             "nomdefamille", "apellido", "apellidos", "primerapellido", "cognome", "achternaam",
             "familienaam", "sobrenome", "apelido", "ultimonome"});
        add(Role::Organisation, 0,
            {"organization",      "organisation", "company",    "companyname",  "organizationname",
             "organization1name", "firma",        "firmenname", "unternehmen",  "societe",
             "entreprise",        "empresa",      "compania",   "organizacion", "azienda",
             "societa",           "ditta",        "bedrijf",    "organisatie",  "organizacao"});
        add(Role::Email, 0,
            {"email",
             "emailaddress",
             "mail",
             "mailaddress",
             "email1value",
             "email1",
             "emailaddress1",
             "primaryemail",
             "primaryemailaddress",
             "emailadresse",
             "emailadress",
             "primareemailadresse",
             "courriel",
             "adressecourriel",
             "adresseemail",
             "adressemail",
             "adresseelectronique",
             "adresseelectroniqueprincipale",
             "correo",
             "correoelectronico",
             "direcciondecorreo",
             "direcciondecorreoelectronico",
             "direccionemail",
             "correoelectronicoprincipal",
             "posta",
             "postaelettronica",
             "indirizzoemail",
             "indirizzopostaelettronica",
             "emailadres",
             "mailadres",
             "emailprincipale",
             "emailprincipal",
             "enderecodeemail",
             "enderecoeletronico",
             "correioeletronico"});
        add(Role::Email, 1, {"emailhome", "emailwork", "emailother", "emailpersonal"});
        add(Role::Email, 2,
            {"email2value", "email2", "email2address", "emailaddress2", "secondaryemail",
             "secondaryemailaddress", "secondemail", "sekundareemailadresse", "email3value",
             "email3address", "emailaddress3"});
        return table;
    }();
    return captions;
}

int ImportMapping::*memberOf(Role role) {
    switch (role) {
    case Role::FullName: return &ImportMapping::fullName;
    case Role::FirstName: return &ImportMapping::firstName;
    case Role::MiddleName: return &ImportMapping::middleName;
    case Role::LastName: return &ImportMapping::lastName;
    case Role::Organisation: return &ImportMapping::organisation;
    case Role::Email:
    case Role::NamePart: break;
    }
    return &ImportMapping::email;
}

// ---- Rows ----

QString fieldText(const CsvRecord& record, int column) {
    if (column < 0 || static_cast<std::size_t>(column) >= record.fields.size()) return {};
    const std::string_view field = unguardCsvField(record.fields[static_cast<std::size_t>(column)]);
    return QString::fromUtf8(field.data(), static_cast<qsizetype>(field.size()));
}

QString joinedName(const QStringList& parts) {
    QStringList present;
    for (const QString& part : parts)
        if (!part.isEmpty()) present += part;
    return present.join(u' ');
}

QString fullNameOf(const CsvRecord& record, const ImportMapping& mapping) {
    if (QString name = fieldText(record, mapping.fullName); !name.isEmpty()) return name;
    if (QString name =
            joinedName({fieldText(record, mapping.firstName), fieldText(record, mapping.middleName),
                        fieldText(record, mapping.lastName)});
        !name.isEmpty())
        return name;
    return fieldText(record, mapping.organisation);
}

// The first of the addresses in a field that holds several (Google joins them with " ::: ",
// people with commas or semicolons), and how many it held. A field with one address is
// taken as it is, blanks and all, for the client checks to judge.
std::pair<QString, qsizetype> firstAddress(const QString& field) {
    static const QRegularExpression separators(QStringLiteral("\\s*(?::::|[,;])\\s*"));
    if (!field.contains(separators)) return {field, 1};
    QStringList addresses = field.split(separators, Qt::SkipEmptyParts);
    for (QString& address : addresses) address = address.trimmed();
    addresses.removeAll(QString());
    if (addresses.isEmpty()) return {QString(), 0};
    return {addresses.front(), addresses.size()};
}

bool isBlank(const CsvRecord& record) {
    return std::all_of(record.fields.begin(), record.fields.end(),
                       [](const std::string& f) { return f.empty(); });
}

QString problemText(CsvProblem problem) {
    switch (problem) {
    case CsvProblem::UnclosedQuote: return keptText(kUnclosedQuote);
    case CsvProblem::TextAfterQuote: return keptText(kTextAfterQuote);
    case CsvProblem::TooLong: return keptText(kRowTooLong, {number(kMaxCsvRecordBytes)});
    case CsvProblem::None: break;
    }
    return {};
}

const QChar kReplacement(0xFFFD);

// The first control character of `text` but line breaks (which have a reason of their own)
// and tabs (which spreadsheets put in cells).
QString controlCharacterIn(const QString& text) {
    for (const QChar c : text)
        if (c.category() == QChar::Other_Control && c != u'\n' && c != u'\r' && c != u'\t')
            return QStringLiteral("U+%1").arg(
                QString::number(c.unicode(), 16).toUpper().rightJustified(4, u'0'));
    return {};
}

// Why the row cannot become a client, naming what is wrong with it; empty when it can.
QString refusalOf(const ImportRow& row, int maxLength) {
    if (row.fullName.isEmpty()) return keptText(kNoName);
    if (row.email.isEmpty()) return keptText(kNoAddress);
    if (const QString fault = addressFault(row.email); !fault.isEmpty())
        return keptText(kAddressNotValid, {fault});
    const struct {
        const QString& text;
        const char* what;
    } fields[] = {{row.fullName, kTheFullName}, {row.email, kTheAddress}};
    for (const auto& f : fields) {
        if (f.text.size() > maxLength)
            return keptText(kTooManyCharacters,
                            {keptText(f.what), number(f.text.size()), number(maxLength)});
        if (f.text.contains(u'\n') || f.text.contains(u'\r'))
            return keptText(kLineBreak, {keptText(f.what)});
        if (const QString control = controlCharacterIn(f.text); !control.isEmpty())
            return keptText(kControlCharacter, {keptText(f.what), control});
    }
    return {};
}

QString damageText() { return keptText(kNotText); }

// Judges one record with everything but the addresses present.
ImportRow judgeRecord(const CsvRecord& record, const ImportSettings& settings,
                      std::size_t headerSize, bool& damaged) {
    ImportRow row;
    row.line = record.line;
    damaged = false;
    if (record.problem != CsvProblem::None) {
        row.outcome = ImportOutcome::Refused;
        row.reason = problemText(record.problem);
        return row;
    }
    row.fullName = fullNameOf(record, settings.mapping);
    const auto [email, addresses] = firstAddress(fieldText(record, settings.mapping.email));
    row.email = email;
    const auto extra =
        std::find_if(record.fields.begin() +
                         static_cast<std::ptrdiff_t>(std::min(headerSize, record.fields.size())),
                     record.fields.end(), [](const std::string& f) { return !f.empty(); });
    if (extra != record.fields.end())
        row.reason = keptText(
            kFieldCount, {number(qlonglong(record.fields.size())), number(qlonglong(headerSize))});
    else
        row.reason = refusalOf(row, settings.maxLength);
    damaged = row.fullName.contains(kReplacement) || row.email.contains(kReplacement);
    if (row.reason.isEmpty() && damaged && !settings.takeDamaged) row.reason = damageText();
    if (!row.reason.isEmpty()) {
        row.outcome = ImportOutcome::Refused;
    } else if (addresses > 1) {
        row.reason = keptText(kFirstOfAddresses, {number(addresses)});
    } else if (damaged) {
        row.reason = damageText();
    }
    return row;
}

class ListFile {
public:
    explicit ListFile(const QString& path) : file_(path) {
        if (!file_.open(QIODevice::ReadOnly))
            throw std::runtime_error((path + ": " + file_.errorString()).toStdString());
    }
    std::size_t read(char* buffer, std::size_t capacity) {
        const qint64 n = file_.read(buffer, static_cast<qint64>(capacity));
        if (n < 0)
            throw std::runtime_error((file_.fileName() + ": " + file_.errorString()).toStdString());
        return static_cast<std::size_t>(n);
    }
    CsvReader reader(CsvEncoding encoding, char delimiter) {
        return CsvReader(
            [this](char* buffer, std::size_t capacity) { return read(buffer, capacity); }, encoding,
            delimiter);
    }
    QFile& file() { return file_; }

private:
    QFile file_;
};

QStringList headerOf(const CsvRecord& record) {
    QStringList header;
    for (std::size_t i = 0; i < record.fields.size(); ++i)
        header += fieldText(record, static_cast<int>(i));
    return header;
}

int requiredColumn(const jet::TableDefinition& table, const char* name) {
    const int index = table.columnIndex(name);
    if (index < 0) throw std::runtime_error("table " + table.name + " has no column " + name);
    return index;
}

std::uint64_t fnv1a(std::string_view text) {
    std::uint64_t hash = 14695981039346656037ull;
    for (const char c : text) {
        hash ^= static_cast<unsigned char>(c);
        hash *= 1099511628211ull;
    }
    return hash;
}

}  // namespace

ImportMapping guessImportMapping(const QStringList& header) {
    ImportMapping mapping;
    int emailRank = 0;
    QList<int> nameParts;
    for (int column = 0; column < header.size(); ++column) {
        const auto found = knownCaptions().constFind(captionKey(header[column]));
        if (found == knownCaptions().constEnd()) continue;
        const Caption caption = found.value();
        if (caption.role == Role::NamePart) {
            nameParts += column;
        } else if (caption.role == Role::Email) {
            if (mapping.email < 0 || caption.rank < emailRank) {
                mapping.email = column;
                emailRank = caption.rank;
            }
        } else if (int& slot = mapping.*memberOf(caption.role); slot < 0) {
            slot = column;
        }
    }
    for (const int column : nameParts) {
        if (mapping.firstName >= 0 && mapping.lastName < 0)
            mapping.lastName = column;
        else if (mapping.lastName >= 0 && mapping.firstName < 0)
            mapping.firstName = column;
        else if (mapping.fullName < 0 || column < mapping.fullName)
            mapping.fullName = column;
    }
    return mapping;
}

std::string_view AddressIndex::text(const Entry& entry) const {
    const std::string& block = blocks_[entry.offset / kBlockSize];
    const std::size_t at = entry.offset % kBlockSize;
    const auto length = static_cast<std::size_t>(static_cast<unsigned char>(block[at - 2])) |
                        static_cast<std::size_t>(static_cast<unsigned char>(block[at - 1])) << 8;
    return std::string_view(block).substr(at, length);
}

// Appends `key` after its length (two bytes: an address in the table or a taken one is at most
// 255 characters) to the last block, or to a new one when it does not fit: a text never
// spans two blocks, and a block never grows past the size it was reserved at, so it never
// moves. Texts are at most 64 KiB, and all of them at most 4 GiB.
std::uint32_t AddressIndex::store(std::string_view key) {
    key = key.substr(0, 0xFFFF);
    if (blocks_.empty() || blocks_.back().size() + 2 + key.size() > kBlockSize) {
        blocks_.emplace_back();
        blocks_.back().reserve(kBlockSize);
    }
    std::string& block = blocks_.back();
    block += static_cast<char>(key.size() & 0xFF);
    block += static_cast<char>(key.size() >> 8);
    const std::size_t offset = (blocks_.size() - 1) * kBlockSize + block.size();
    if (offset > UINT32_MAX) throw std::runtime_error("too many addresses in one list");
    block.append(key);
    return static_cast<std::uint32_t>(offset);
}

void AddressIndex::grow() {
    std::vector<std::uint32_t> grown(std::max<std::size_t>(1024, slots_.size() * 2), 0);
    const std::size_t mask = grown.size() - 1;
    for (std::size_t i = 0; i < entries_.size(); ++i) {
        std::size_t slot = fnv1a(text(entries_[i])) & mask;
        while (grown[slot] != 0) slot = (slot + 1) & mask;
        grown[slot] = static_cast<std::uint32_t>(i + 1);
    }
    slots_ = std::move(grown);
}

std::size_t AddressIndex::slotOf(std::string_view key) const {
    const std::size_t mask = slots_.size() - 1;
    std::size_t slot = fnv1a(key) & mask;
    while (slots_[slot] != 0 && text(entries_[slots_[slot] - 1]) != key) slot = (slot + 1) & mask;
    return slot;
}

std::optional<std::uint64_t> AddressIndex::find(const QString& address) const {
    if (slots_.empty()) return std::nullopt;
    const QByteArray key = address.toCaseFolded().toUtf8();
    const std::size_t slot =
        slotOf(std::string_view(key.constData(), static_cast<std::size_t>(key.size())));
    if (slots_[slot] == 0) return std::nullopt;
    return entries_[slots_[slot] - 1].line;
}

std::optional<std::uint64_t> AddressIndex::findOrAdd(const QString& address, std::uint64_t line) {
    const QByteArray key = address.toCaseFolded().toUtf8();
    const std::string_view keyText(key.constData(), static_cast<std::size_t>(key.size()));
    // At most half full, so that a search meets a free slot soon.
    if ((entries_.size() + 1) * 2 > slots_.size()) grow();
    const std::size_t slot = slotOf(keyText);
    if (slots_[slot] != 0) return entries_[slots_[slot] - 1].line;
    entries_.push_back(
        {store(keyText), static_cast<std::uint32_t>(std::min<std::uint64_t>(line, UINT32_MAX))});
    slots_[slot] = static_cast<std::uint32_t>(entries_.size());
    return std::nullopt;
}

void AddressIndex::clear() {
    std::vector<std::string>().swap(blocks_);
    std::deque<Entry>().swap(entries_);
    std::vector<std::uint32_t>().swap(slots_);
}

AddressIndex existingAddresses(jet::TableReader& reader, const jet::TableDefinition& table) {
    const auto email = static_cast<std::size_t>(requiredColumn(table, kEmail));
    AddressIndex addresses;
    reader.scan([&](const jet::RowId&, const std::vector<jet::Value>& values) {
        if (values[email].isText())
            addresses.findOrAdd(QString::fromStdString(values[email].asText()), 0);
        return true;
    });
    return addresses;
}

AddressIndex existingAddresses(jet::Database& database, const jet::TableDefinition& table) {
    const auto email = static_cast<std::size_t>(requiredColumn(table, kEmail));
    AddressIndex addresses;
    database.scan(table, [&](const jet::RowId&, const std::vector<jet::Value>& values) {
        if (values[email].isText())
            addresses.findOrAdd(QString::fromStdString(values[email].asText()), 0);
        return true;
    });
    return addresses;
}

ClientList inspectClientList(const QString& path, std::optional<CsvEncoding> encoding,
                             std::optional<char> delimiter) {
    ClientList list;
    list.path = path;
    ListFile file(path);
    list.size = static_cast<std::uint64_t>(file.file().size());
    std::string piece(kPieceSize, '\0');
    if (!encoding) {
        CsvEncodingDetector detector;
        while (const std::size_t n = file.read(piece.data(), piece.size()))
            detector.feed(std::string_view(piece.data(), n));
        encoding = detector.encoding();
        file.file().seek(0);
    }
    list.encoding = *encoding;
    if (!delimiter) {
        std::string start;
        CsvDecoder decoder(list.encoding);
        decoder.decode(std::string_view(piece.data(), file.read(piece.data(), piece.size())),
                       start);
        delimiter = detectCsvDelimiter(start);
        file.file().seek(0);
    }
    list.delimiter = *delimiter;
    CsvReader reader = file.reader(list.encoding, list.delimiter);
    CsvRecord record;
    if (reader.next(record)) list.header = headerOf(record);
    return list;
}

struct ImportPlanner::State {
    State(const ClientList& list, const ImportSettings& settings, const AddressIndex& present,
          std::function<void(const ImportRow&)> takeNew)
        : settings(settings),
          present(present),
          takeNew(std::move(takeNew)),
          file(list.path),
          reader(file.reader(settings.encoding, settings.delimiter)),
          headerSize(static_cast<std::size_t>(list.header.size())) {}

    void judge(const CsvRecord& record);

    ImportSettings settings;
    const AddressIndex& present;
    std::function<void(const ImportRow&)> takeNew;
    ListFile file;
    CsvReader reader;
    std::size_t headerSize;
    bool headerRead = false;
    AddressIndex taken;  // the addresses of the list's new clients so far
    CsvRecord record;
    ImportPlan plan;
};

void ImportPlanner::State::judge(const CsvRecord& record) {
    if (record.problem == CsvProblem::None && isBlank(record)) {
        ++plan.emptyCount;
        return;
    }
    bool damaged = false;
    ImportRow row = judgeRecord(record, settings, headerSize, damaged);
    plan.damagedCount += damaged;
    if (row.outcome == ImportOutcome::New) {
        if (present.find(row.email)) {
            row.outcome = ImportOutcome::AlreadyPresent;
            row.reason = keptText(kInClientList);
        } else if (const auto earlier = taken.findOrAdd(row.email, row.line)) {
            row.outcome = ImportOutcome::AlreadyPresent;
            row.reason = keptText(kSameAddressAs, {number(qlonglong(*earlier))});
        }
    }
    switch (row.outcome) {
    case ImportOutcome::New:
        ++plan.newCount;
        if (takeNew) takeNew(row);
        if (!row.reason.isEmpty()) plan.noted.push_back(row);
        break;
    case ImportOutcome::AlreadyPresent: ++plan.presentCount; break;
    case ImportOutcome::Refused: ++plan.refusedCount; break;
    }
    if (row.outcome != ImportOutcome::New) plan.notTaken.push_back(row);
    if (plan.firstRows.size() < ImportPlan::kFirstRows) plan.firstRows.push_back(std::move(row));
}

ImportPlanner::ImportPlanner(const ClientList& list, const ImportSettings& settings,
                             const AddressIndex& present,
                             std::function<void(const ImportRow&)> takeNew)
    : state_(std::make_unique<State>(list, settings, present, std::move(takeNew))) {}

ImportPlanner::~ImportPlanner() = default;

bool ImportPlanner::step(int rows) {
    State& s = *state_;
    if (!s.headerRead) {
        s.headerRead = true;
        if (!s.reader.next(s.record)) return false;
    }
    for (int i = 0; i < rows; ++i) {
        if (!s.reader.next(s.record)) return false;
        s.judge(s.record);
    }
    return true;
}

std::uint64_t ImportPlanner::bytesRead() const { return state_->reader.bytesRead(); }

ImportPlan& ImportPlanner::plan() { return state_->plan; }

ImportPlan planImport(const ClientList& list, const ImportSettings& settings,
                      const AddressIndex& present,
                      const std::function<void(const ImportRow&)>& takeNew,
                      const ImportProgress& progress) {
    ImportPlanner planner(list, settings, present, takeNew);
    while (planner.step(kProgressEvery)) {
        if (progress && !progress(planner.bytesRead())) {
            planner.plan().cancelled = true;
            break;
        }
    }
    return std::move(planner.plan());
}

int importMaxLength(const jet::TableDefinition& table) {
    const auto& name = table.columns[static_cast<std::size_t>(requiredColumn(table, kFullName))];
    const auto& email = table.columns[static_cast<std::size_t>(requiredColumn(table, kEmail))];
    return std::min(db::maxTextLength(name), db::maxTextLength(email));
}

// The plan is made again inside the commit, because only under the commit lock are the
// addresses present known for sure; the engine's TableWriter runs it there for us.
ImportPlan commitImport(jet::TableWriter& writer, const std::string& table, const ClientList& list,
                        const ImportSettings& settings) {
    ImportPlan plan;
    writer.appendChosen(
        table, [&](const jet::TableDefinition& definition, jet::TableReader& current,
                   const std::function<void(const jet::RowValues&)>& append) {
            const auto name = static_cast<std::size_t>(requiredColumn(definition, kFullName));
            const auto email = static_cast<std::size_t>(requiredColumn(definition, kEmail));
            const AddressIndex present = existingAddresses(current, definition);
            ImportSettings checked = settings;
            checked.maxLength = importMaxLength(definition);
            jet::RowValues values(definition.columns.size());
            plan = planImport(list, checked, present, [&](const ImportRow& row) {
                values[name] = jet::Value(row.fullName.toStdString());
                values[email] = jet::Value(row.email.toStdString());
                append(values);
            });
        });
    return plan;
}

namespace {

const char* outcomeWords(ImportOutcome outcome) {
    switch (outcome) {
    case ImportOutcome::New: return kNew;
    case ImportOutcome::AlreadyPresent: return kAlreadyPresent;
    case ImportOutcome::Refused: return kRefused;
    }
    return "";
}

}  // namespace

QString importOutcomeText(ImportOutcome outcome) { return keptText(outcomeWords(outcome)); }

QString shownImportOutcome(ImportOutcome outcome) {
    return QCoreApplication::translate("ClientImport", outcomeWords(outcome));
}

QString shownImportText(const QString& kept) {
    static const std::vector<const char*> known = [] {
        std::vector<const char*> texts(std::begin(kImportTexts), std::end(kImportTexts));
        const std::span<const char* const> faults = addressFaultTexts();
        texts.insert(texts.end(), faults.begin(), faults.end());
        return texts;
    }();
    return shownText({"ClientImport", known}, kept);
}

std::string importReportCsv(const ImportPlan& plan) {
    std::string out(kUtf8ByteOrderMark);
    appendCsvRecord(out, QStringList{"Line", "Full Name", "Email", "Outcome", "Reason"});
    for (const ImportRow& row : plan.notTaken)
        appendCsvRecord(out, QStringList{QString::number(row.line), row.fullName, row.email,
                                         importOutcomeText(row.outcome), row.reason});
    return out;
}
