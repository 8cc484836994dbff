// FHIR delivery against a real HTTP server on the loopback interface (Python's http.server):
// the Bundles as POSTed are validated by the independent R4 schema validator, and the
// outcome of every result comes from the server's transaction-response.
#include "interop/delivery.h"
#include "interop/fhir_bundle.h"
#include "interop/qt/fhir_sender.h"
#include "interop_support.h"
#include "temp_dir.h"

#include <QJsonArray>
#include <QJsonDocument>
#include <QJsonObject>

#include <gtest/gtest.h>
#include <sqlite3.h>

#include <algorithm>
#include <map>
#include <netinet/in.h>
#include <regex>
#include <sys/socket.h>
#include <thread>
#include <unistd.h>

using namespace qa;
using namespace qa::interop;
using namespace qa::test;
using namespace std::chrono_literals;

namespace {

std::vector<StoredResult> Results(int count, const std::string& pidPrefix, int minute = 0) {
    std::vector<StoredResult> results;
    for (int i = 0; i < count; ++i) {
        StoredResult r;
        r.kind = i % 4 == 3 ? ResultKind::Glucose : ResultKind::HbA1c;
        r.date = "20261207";
        char time[16];
        std::snprintf(time, sizeof time, "%02d%02d", (minute + i) / 60 % 24, (minute + i) % 60);
        r.time = time;
        r.value = r.kind == ResultKind::HbA1c ? (i % 9 == 0 ? "1500" : "0650") : "104";
        // A few patients with several results each, some IDs hostile to URLs and JSON.
        r.patientId = pidPrefix + std::to_string(i % 7) + (i % 2 ? "|a b\"&" : "");
        r.patientName = i % 3 == 0 ? "Kim \"Min\" \xED\x99\x8D" : "";
        r.birthday = "19800215";
        results.push_back(r);
    }
    return results;
}

// How often the server created each Observation (201), and answered it at all.
std::map<std::string, int> Created(const std::vector<FhirServer::Post>& posts) {
    std::map<std::string, int> created;
    for (const FhirServer::Post& post : posts) {
        for (const auto& [entry, status] : post.entries) {
            if (entry.rfind("Observation:", 0) == 0 && status == 201) {
                ++created[entry.substr(12)];
            }
        }
    }
    return created;
}

std::vector<std::string> Ids(const std::vector<StoredResult>& results) {
    std::vector<std::string> ids;
    for (const StoredResult& r : results) {
        ids.push_back(ControlId("nurse", r));
    }
    return ids;
}

struct Fixture {
    TempDir dir;
    Outbox outbox;
    MessageContext context = DeliveryContext();
    Fixture() {
        std::string error;
        EXPECT_TRUE(outbox.Open(dir.File("nurse_Outbox.sqlite"), error)) << error;
    }
    DeliverySummary Send(const std::string& base, std::chrono::milliseconds timeout = 5s,
                         std::vector<std::pair<std::string, std::string>>* held = nullptr) {
        FhirSender sender(*ParseFhirBase(base), timeout);
        return SendPendingFhir(outbox, sender, context,
                               [&](const std::string& id, const std::string& reason) {
                                   if (held) {
                                       held->emplace_back(id, reason);
                                   }
                               });
    }
};

} // namespace

TEST(FhirDestination, HttpAndHttpsBaseUrlsAreTakenAndNothingElse) {
    EXPECT_EQ(ParseFhirBase("http://lis.example/fhir/"), "http://lis.example/fhir");
    EXPECT_EQ(ParseFhirBase("HTTPS://lis.example:8443/r4"), "https://lis.example:8443/r4");
    EXPECT_EQ(ParseFhirBase("http://[::1]:8080"), "http://[::1]:8080");
    EXPECT_EQ(ParseFhirBase("http://127.0.0.1:80/base/R4"), "http://127.0.0.1:80/base/R4");
    for (const char* bad :
         {"mllp://lis:2575", "ftp://lis/fhir", "http://", "http:///fhir", "http://lis:0/fhir",
          "http://lis:99999", "http://user:secret@lis/fhir", "http://lis/fhir?x=1",
          "http://lis/fhir#top", "http://li s/fhir", "http://lis/fh ir", "http://[::1/fhir",
          "http://lis:/fhir", "lis/fhir", ""}) {
        EXPECT_FALSE(ParseFhirBase(bad)) << bad;
    }
}

// The outbox keeps the stored result beside its HL7 message; an outbox made before it did
// gets the column, and its waiting entries get their results when they are queued again.
TEST(FhirDelivery, TheStoredResultTravelsWithItsMessage) {
    StoredResult hostile = Results(1, "7:3;1|")[0];
    hostile.deviceModel = "EG:1";
    ASSERT_EQ(DecodeStoredResult(EncodeStoredResult(hostile))->patientId, hostile.patientId);
    EXPECT_EQ(EncodeStoredResult(*DecodeStoredResult(EncodeStoredResult(hostile))),
              EncodeStoredResult(hostile));
    EXPECT_EQ(DecodeStoredResult(EncodeStoredResult(hostile))->deviceModel, "EG:1");
    for (const char* bad : {"", "1;", "1;1:H", "1;1:X0:0:0:0:0:0:0:", "1;1:H0:0:0:0:0:0:99:x",
                            "1;1:H0:0:0:0:0:0:0:trailing", "2;1:H0:0:0:0:0:0:0:"}) {
        EXPECT_FALSE(DecodeStoredResult(bad)) << bad;
    }

    TempDir dir;
    const std::string path = dir.File("nurse_Outbox.sqlite");
    {
        sqlite3* db = nullptr;
        ASSERT_EQ(sqlite3_open(path.c_str(), &db), SQLITE_OK);
        const std::string old =
            "CREATE TABLE outbox (seq INTEGER PRIMARY KEY AUTOINCREMENT, control_id TEXT NOT "
            "NULL UNIQUE, message TEXT NOT NULL, state INTEGER NOT NULL DEFAULT 0, reason TEXT "
            "NOT NULL DEFAULT '', queued_at TEXT, changed_at TEXT);"
            "INSERT INTO outbox(control_id, message) VALUES('" +
            ControlId("nurse", hostile) + "', 'MSH|old');";
        ASSERT_EQ(sqlite3_exec(db, old.c_str(), nullptr, nullptr, nullptr), SQLITE_OK);
        sqlite3_close(db);
    }
    Outbox outbox;
    std::string error;
    ASSERT_TRUE(outbox.Open(path, error)) << error;
    ASSERT_EQ(outbox.Pending().size(), 1u);
    EXPECT_EQ(outbox.Pending()[0].result, "");
    std::vector<StoredResult> results = {hostile, Results(2, "N", 30)[1]};
    ASSERT_EQ(QueueResults(outbox, results, DeliveryContext()), 1);
    std::vector<OutboxEntry> pending = outbox.Pending();
    ASSERT_EQ(pending.size(), 2u);
    EXPECT_EQ(pending[0].message, "MSH|old") << "the queued message stays as it was";
    EXPECT_EQ(pending[0].result, EncodeStoredResult(hostile));
    EXPECT_EQ(pending[1].result, EncodeStoredResult(results[1]));
}

// Answers that say nothing sound about a result leave it pending; a refused Patient holds
// the Observations filed under it.
TEST(FhirDelivery, OnlyAWellFormedTransactionResponseDecides) {
    const MessageContext context = DeliveryContext();
    std::vector<StoredResult> results = Results(3, "P");
    results[2].patientId = results[0].patientId; // two results of one patient
    const std::string request = ComposeFhirBundle(results, context);
    const std::vector<std::string> ids = Ids(results);
    // The answer follows the request's entries, whatever their order: each entry's answer
    // is chosen by "Patient:<ID>" or "Observation:<control ID>", 201 where none is given.
    std::vector<std::string> keys;
    for (const QJsonValue& entry :
         QJsonDocument::fromJson(QByteArray::fromStdString(request))["entry"].toArray()) {
        const QJsonObject resource = entry["resource"].toObject();
        const QString type = resource["resourceType"].toString();
        keys.push_back(type.toStdString() + ":" +
                       resource["identifier"][0]["value"].toString().toStdString());
    }
    ASSERT_EQ(keys.size(), 5u) << "two Patients, three Observations";
    const std::string ok = R"({"response":{"status":"201 Created"}})";
    const auto answer = [&](std::map<std::string, std::string> chosen) {
        std::string body = R"({"resourceType":"Bundle","type":"transaction-response","entry":[)";
        for (std::size_t i = 0; i < keys.size(); ++i) {
            body += (i ? "," : "") + (chosen.count(keys[i]) ? chosen[keys[i]] : ok);
        }
        return body + "]}";
    };
    const std::string p0 = "Patient:" + results[0].patientId;
    const auto obs = [&](int i) { return "Observation:" + ids[static_cast<std::size_t>(i)]; };
    const std::string found = R"({"response":{"status":"200 OK"}})";
    const std::string refused =
        R"({"response":{"status":"400 Bad Request","outcome":{"resourceType":"OperationOutcome",)"
        R"("issue":[{"severity":"error","code":"invalid","diagnostics":"Unknown unit"},)"
        R"({"severity":"error","code":"invalid","details":{"text":"Value out of range"}}]}}})";

    FhirReply all = ReadTransactionResponse(
        request, 200, answer({{p0, found}, {obs(0), found}, {obs(2), found}}));
    ASSERT_TRUE(all.answered);
    for (const std::string& id : ids) {
        EXPECT_EQ(all.results[id].state, FhirVerdict::State::Created) << id;
    }
    EXPECT_TRUE(all.problem.empty());

    FhirReply one = ReadTransactionResponse(request, 200, answer({{obs(1), refused}}));
    EXPECT_EQ(one.results[ids[1]].state, FhirVerdict::State::Refused);
    EXPECT_EQ(one.results[ids[1]].reason, "Unknown unit; Value out of range");
    EXPECT_EQ(one.results[ids[0]].state, FhirVerdict::State::Created);

    // Patient P0 refused: both its results are held with that reason, P1's goes through.
    FhirReply patient = ReadTransactionResponse(
        request, 200, answer({{p0, R"({"response":{"status":"422 Unprocessable Entity"}})"}}));
    EXPECT_EQ(patient.results[ids[0]].state, FhirVerdict::State::Refused);
    EXPECT_EQ(patient.results[ids[0]].reason, "Patient: 422 Unprocessable Entity");
    EXPECT_EQ(patient.results[ids[2]].state, FhirVerdict::State::Refused);
    EXPECT_EQ(patient.results[ids[1]].state, FhirVerdict::State::Created);
    // Observations that name their patient by identifier alone are held all the same.
    const std::string byIdentifier =
        std::regex_replace(request, std::regex(R"("reference":"urn:uuid:[0-9a-f-]+",)"), "");
    ASSERT_EQ(byIdentifier.find("\"reference\""), std::string::npos);
    FhirReply identified = ReadTransactionResponse(
        byIdentifier, 200, answer({{p0, R"({"response":{"status":"404 Not Found"}})"}}));
    EXPECT_EQ(identified.results[ids[0]].state, FhirVerdict::State::Refused);
    EXPECT_EQ(identified.results[ids[2]].state, FhirVerdict::State::Refused);
    EXPECT_EQ(identified.results[ids[1]].state, FhirVerdict::State::Created);
    // A Patient entry without an outcome leaves its results pending, as a 5xx entry does.
    FhirReply open = ReadTransactionResponse(
        request, 200, answer({{p0, R"({"response":{"status":"503"}})"}, {obs(1), "{}"}}));
    EXPECT_TRUE(open.answered);
    EXPECT_EQ(open.results[ids[0]].state, FhirVerdict::State::Unanswered);
    EXPECT_EQ(open.results[ids[1]].state, FhirVerdict::State::Unanswered);
    EXPECT_EQ(open.results[ids[2]].state, FhirVerdict::State::Unanswered);
    EXPECT_NE(open.problem.find("3 results"), std::string::npos) << open.problem;

    const std::string four = answer({}).replace(answer({}).find(ok + ","), ok.size() + 1, "");
    const std::string six = answer({}).insert(answer({}).find(ok), ok + ",");
    struct Bad {
        int http;
        std::string body;
        const char* why;
    };
    const std::vector<Bad> bad = {
        {500, answer({}), "HTTP 500"},
        {400,
         R"({"resourceType":"OperationOutcome","issue":[{"diagnostics":"transaction failed"}]})",
         "HTTP 400: transaction failed"},
        {302, "", "HTTP 302"},
        {200, "", "not a transaction-response"},
        {200, "<html>proxy error</html>", "not a transaction-response"},
        {200, answer({}).substr(0, 80), "not a transaction-response"},
        {200, R"({"resourceType":"Bundle","type":"searchset","entry":[]})",
         "not a transaction-response"},
        {200, R"([1,2,3])", "not a transaction-response"},
        {200, four, "holds 4 entries for the 5 sent"},
        {200, six, "holds 6 entries"},
    };
    for (const Bad& b : bad) {
        FhirReply reply = ReadTransactionResponse(request, b.http, b.body);
        EXPECT_FALSE(reply.answered) << b.body;
        EXPECT_TRUE(reply.results.empty());
        EXPECT_NE(reply.problem.find(b.why), std::string::npos) << reply.problem;
    }
    // Statuses that only look like success.
    for (const char* status :
         {R"("2O1 Created")", R"("201Created")", R"(201)", R"("")", R"("99 OK")", R"(null)"}) {
        const std::string entry = std::string(R"({"response":{"status":)") + status + "}}";
        FhirReply reply = ReadTransactionResponse(request, 200, answer({{obs(0), entry}}));
        ASSERT_TRUE(reply.answered);
        EXPECT_EQ(reply.results[ids[0]].state, FhirVerdict::State::Unanswered) << status;
    }
}

// Against the HTTP server: Bundles of at most a hundred, created once, refused with the
// server's reason, pending through an HTTP 500, an answer that is no JSON, an answer one
// entry short, a stopped server, an https server with a certificate nobody vouches for and
// one that never answers; then delivered, each created exactly once.
TEST(FhirDelivery, OutcomesAgainstAnHttpServer) {
    Fixture f;
    const std::vector<StoredResult> first = Results(230, "P");
    ASSERT_EQ(QueueResults(f.outbox, first, f.context), 230);
    {
        FhirServer server(f.dir.Path(), "created");
        DeliverySummary summary = f.Send(server.url() + "/");
        EXPECT_EQ(summary.sent, 230);
        EXPECT_EQ(summary.pending, 0);
        EXPECT_TRUE(summary.problem.empty()) << summary.problem;
        EXPECT_EQ(f.Send(server.url()).sent, 0) << "nothing pending, nothing posted";
        server.Stop();
        std::vector<FhirServer::Post> posts = server.Posts();
        ASSERT_EQ(posts.size(), 3u) << "100 + 100 + 30";
        std::size_t observations = 0;
        for (const FhirServer::Post& post : posts) {
            EXPECT_EQ(post.status, 200);
            EXPECT_EQ(post.contentType, "application/fhir+json");
            EXPECT_EQ(post.accept, "application/fhir+json");
            observations += static_cast<std::size_t>(
                std::count_if(post.entries.begin(), post.entries.end(),
                              [](const auto& e) { return e.first.rfind("Observation:", 0) == 0; }));
        }
        EXPECT_EQ(observations, 230u);
        // Oldest first: the first Bundle opens with the oldest result.
        const auto firstObservation =
            std::find_if(posts[0].entries.begin(), posts[0].entries.end(),
                         [](const auto& e) { return e.first.rfind("Observation:", 0) == 0; });
        EXPECT_EQ(firstObservation->first, "Observation:" + ControlId("nurse", first.back()));
        std::vector<std::string> files;
        for (const FhirServer::Post& post : posts) {
            files.push_back(post.file);
        }
        std::vector<Readback> valid = ValidateFhir(files);
        for (std::size_t i = 0; i < valid.size(); ++i) {
            EXPECT_EQ(valid[i].exitCode, 0) << files[i] << valid[i].errors;
        }
        EXPECT_EQ(valid[2].values["type"], "transaction");
        EXPECT_EQ(valid[2].values["entry.0.request.method"], "POST");
    }

    // Q patients' Observations and Z's Patient are refused by the server.
    const std::vector<StoredResult> refused = Results(3, "Q", 300);
    const std::vector<StoredResult> zed = Results(2, "Z", 400);
    const std::vector<StoredResult> fine = Results(2, "R", 500);
    for (const auto* batch : {&refused, &zed, &fine}) {
        ASSERT_GT(QueueResults(f.outbox, *batch, f.context), 0);
    }
    {
        FhirServer server(f.dir.Path(), "refuse");
        std::vector<std::pair<std::string, std::string>> held;
        DeliverySummary summary = f.Send(server.url(), 5s, &held);
        EXPECT_EQ(summary.sent, 2);
        EXPECT_EQ(summary.held, 5);
        EXPECT_EQ(summary.pending, 0);
        EXPECT_EQ(held.size(), 5u);
        server.Stop();
    }
    for (const std::string& id : Ids(refused)) {
        EXPECT_EQ(f.outbox.Find(id)->state, DeliveryState::Held);
        EXPECT_EQ(f.outbox.Find(id)->reason, "Observation code not accepted by this server");
    }
    for (const std::string& id : Ids(zed)) {
        EXPECT_EQ(f.outbox.Find(id)->state, DeliveryState::Held) << "its Patient was refused";
        EXPECT_EQ(f.outbox.Find(id)->reason,
                  "Patient: Patient identifier not accepted by this server");
    }
    for (const std::string& id : Ids(fine)) {
        EXPECT_EQ(f.outbox.Find(id)->state, DeliveryState::Sent);
    }

    // Nothing marked sent without an answer saying so.
    const std::vector<StoredResult> later = Results(5, "S", 600);
    ASSERT_EQ(QueueResults(f.outbox, later, f.context), 5);
    for (const auto& [mode, why] : std::vector<std::pair<std::string, std::string>>{
             {"error", "HTTP 500: the database is down"},
             {"garbage", "not a transaction-response"},
             {"short", "holds 9 entries for the 10 sent"}}) {
        FhirServer server(f.dir.Path(), mode);
        DeliverySummary summary = f.Send(server.url());
        EXPECT_EQ(summary.sent, 0) << mode;
        EXPECT_EQ(summary.pending, 5) << mode;
        EXPECT_NE(summary.problem.find(why), std::string::npos) << mode << ": " << summary.problem;
        server.Stop();
    }
    {
        DeliverySummary summary =
            f.Send("http://127.0.0.1:" + std::to_string(FreePort()) + "/fhir", 2s);
        EXPECT_EQ(summary.pending, 5);
        EXPECT_NE(summary.problem.find("cannot reach"), std::string::npos) << summary.problem;
    }
    {
        // An https server whose certificate nobody vouches for is told nothing.
        FhirServer server(f.dir.Path(), "created", 30, true);
        const std::size_t before = server.Posts().size();
        DeliverySummary summary = f.Send(server.url(), 5s);
        EXPECT_EQ(summary.pending, 5);
        EXPECT_NE(summary.problem.find("cannot reach https://127.0.0.1:"), std::string::npos)
            << summary.problem;
        server.Stop();
        EXPECT_EQ(server.Posts().size(), before) << "no Bundle went over the untrusted link";
    }
    {
        FhirServer server(f.dir.Path(), "silent", 30);
        const auto start = std::chrono::steady_clock::now();
        DeliverySummary summary = f.Send(server.url(), 500ms);
        const auto took = std::chrono::steady_clock::now() - start;
        EXPECT_GE(took, 450ms);
        EXPECT_LT(took, 3s) << "one time-out, then the run ends";
        EXPECT_EQ(summary.pending, 5);
        EXPECT_NE(summary.problem.find("time-out"), std::string::npos) << summary.problem;
        server.Stop();
    }
    {
        FhirServer server(f.dir.Path(), "created");
        DeliverySummary summary = f.Send(server.url());
        EXPECT_EQ(summary.sent, 5);
        EXPECT_EQ(summary.pending, 0);
        EXPECT_EQ(summary.heldTotal, 5) << "held stays held until asked";
        server.Stop();
    }
    // Each result was created on the server exactly once, whatever went wrong between.
    std::map<std::string, int> created = Created(FhirServer(f.dir.Path(), "created", 1).Posts());
    for (const auto* batch : {&first, &fine, &later}) {
        for (const std::string& id : Ids(*batch)) {
            EXPECT_EQ(created[id], 1) << id;
        }
    }
    for (const std::string& id : Ids(refused)) {
        EXPECT_EQ(created.count(id), 0u);
    }
    EXPECT_EQ(f.outbox.Count(DeliveryState::Sent), 237);
}

// The window's worker: RunDelivery queues the stored results and posts them through the
// poster it makes on its own thread.
TEST(FhirDelivery, TheDeliveryJobSendsToAFhirBase) {
    TempDir dir;
    const std::string main = dir.File("nurse_HbA1c.sqlite");
    {
        HbA1cTable table;
        ASSERT_TRUE(table.SetTableName(kMainTableName));
        ASSERT_TRUE(table.OpenOrCreate(main));
        for (const char* time : {"0800", "0900"}) {
            ASSERT_TRUE(table.AddNew());
            table.date = "20261207";
            table.time = time;
            table.value = "0650";
            table.pid = "P1";
            ASSERT_TRUE(table.Update());
        }
    }
    DeliveryJob job;
    job.dataFolder = dir.Path();
    job.hba1cFile = main;
    job.context = DeliveryContext();
    job.context.link.ackTimeoutSeconds = 5;
    job.send = true;
    FhirServer server(dir.Path(), "created");
    job.context.link.destination = server.url();
    EXPECT_NE(RunDelivery(job).problem.find("No FHIR client"), std::string::npos);
    job.fhirPoster = FhirSender::Factory();
    DeliverySummary summary;
    std::thread worker([&] { summary = RunDelivery(job); });
    worker.join();
    EXPECT_EQ(summary.sent, 2);
    EXPECT_EQ(summary.pending, 0);
    EXPECT_TRUE(summary.problem.empty()) << summary.problem;
    ASSERT_EQ(server.Posts().size(), 1u);
    Readback back = ValidateFhir(server.Posts()[0].file);
    ASSERT_EQ(back.exitCode, 0) << back.errors;
    EXPECT_EQ(EntryTypes(back.values),
              (std::vector<std::string>{"Patient", "Observation", "Observation"}));
}
