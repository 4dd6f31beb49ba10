/*
 * Runs downloads against a local HTTP server and local files, and checks that each ends with
 * either its content or an error text. The fixture's client starts a transfer and hands back a
 * Download, which the tests wait on before reading text, picture or error. Further tests cover
 * handles without a client, a routine suspended on a download, and the rules for file addresses.
 * The last one covers atomic file writes, which need no network.
 */
#include "platform/web/download.h"

#include <gtest/gtest.h>

#include <sys/stat.h>

#include <fstream>
#include <vector>

#include "app/standard_systems.h"
#include "platform/core/engine.h"
#include "platform/core/sprite_sink.h"
#include "platform/storage/storage.h"
#include "support/http_server.h"
#include "support/temp_dir.h"
#include "support/web_rig.h"

namespace {

using test::HttpServer;

// CH_SOURCE_DIR is a string macro that the build has to define. The tests read real content from
// the source tree, so they depend on those files and on the picture's size of 640 x 360.
const std::filesystem::path kContent = std::filesystem::path(CH_SOURCE_DIR) / "content";

// The server is declared before the client, so it is destroyed after it and outlives the client's
// transfers.
struct Downloads : ::testing::Test {
  HttpServer server{kContent};
  web::WebClient client{test::testWebOptions()};

  // Waits for the end of the transfer, whether it worked or not. A timeout is only recorded as a
  // test failure and the handle is still returned, so callers check succeeded() themselves.
  web::Download fetched(const std::string& url, web::DownloadKind kind) {
    web::Download d = client.fetch(url, kind);
    EXPECT_TRUE(test::waitFor(d)) << url << " never finished";
    return d;
  }
};

TEST_F(Downloads, DocumentsAndPicturesArrive) {
  web::Download doc = fetched(server.url("/adsetup.xml"), web::DownloadKind::Document);
  EXPECT_TRUE(doc.succeeded()) << doc.error();
  EXPECT_NE(doc.text().find("<AdSetup>"), std::string::npos);

  web::Download pic = fetched(server.url("/pictures/menuad.png"), web::DownloadKind::Picture);
  ASSERT_TRUE(pic.succeeded()) << pic.error();
  EXPECT_EQ(pic.picture().width, 640);
  EXPECT_EQ(pic.picture().height, 360);
  EXPECT_TRUE(pic.text().empty()) << "a picture keeps its pixels, not its bytes";

  // A file: address goes through the same client and gives the same kind of result as an HTTP one.
  web::Download file = fetched(web::fileUrl(kContent / "commonmenuadxml" / "simulation.xml"),
                               web::DownloadKind::Document);
  EXPECT_TRUE(file.succeeded()) << file.error();
  EXPECT_NE(file.text().find("<GameCategory>"), std::string::npos);
}

// Without a window a picture is read for its size alone; a sink that keeps sizes takes it, and
// what is not a picture fails as it does with pixels.
TEST_F(Downloads, PicturesNobodySeesArriveAsTheirSizes) {
  web::WebOptions options = test::testWebOptions();
  // Only the decoder differs from the fixture's client, which is why this test needs a client of
  // its own.
  options.decodePicture = app::pictureDecoder(app::PictureUse::SizesOnly);
  web::WebClient sized{std::move(options)};
  server.route("/garbage.png", {.body = "this is not a picture"});
  web::Download pic = sized.fetch(server.url("/pictures/menuad.png"), web::DownloadKind::Picture);
  web::Download bad = sized.fetch(server.url("/garbage.png"), web::DownloadKind::Picture);
  ASSERT_TRUE(test::waitFor(pic) && test::waitFor(bad));
  ASSERT_TRUE(pic.succeeded()) << pic.error();
  EXPECT_EQ(pic.picture().width, 640);
  EXPECT_EQ(pic.picture().height, 360);
  EXPECT_TRUE(pic.picture().rgba.empty());
  // The sink has to accept levels that carry a width and height but no pixels, and give the size
  // back under the sprite's name.
  engine::SpriteSizes sink;
  EXPECT_TRUE(sink.uploadSprite("menuad", pic.pictureLevels()).succeeded());
  ASSERT_TRUE(sink.spriteInfo("menuad"));
  EXPECT_EQ(sink.spriteInfo("menuad")->width, 640);
  EXPECT_FALSE(bad.succeeded());
  EXPECT_NE(bad.error().find("image:"), std::string::npos) << bad.error();
}

// Every way a transfer can go wrong ends it as a finished download with an error text.
TEST_F(Downloads, FailuresFinishWithAnError) {
  server.route("/missing", {.status = 404, .body = "no"});
  server.route("/loop", {.status = 302, .location = "/loop"});
  server.route("/to-file", {.status = 302, .location = "file:///etc/passwd"});
  // 70 * 1024 is 71680 bytes, just over the 65536 that the expected error names.
  server.route("/big", {.body = std::string(70 * 1024, 'x')});
  server.route("/hang", {.hang = true});
  server.route("/garbage.png", {.body = "this is not a picture"});
  server.route("/huge.png", {.body = [] {
                 // A PNG header that claims 100000 x 100000 pixels.
                 std::string png = "\x89PNG\r\n\x1a\n";
                 // The length 8 is needed because the literal begins with a zero byte; without it
                 // the string would end up empty. Four bytes give the chunk's length, 13, and four
                 // its type.
                 png += std::string("\0\0\0\x0dIHDR", 8);
                 // Width and height, high byte first: 0x000186a0 is 65536 + 34304 + 160 = 100000.
                 // The expected error names a limit of 4096, so the claimed size alone has to stop
                 // the picture.
                 png += std::string("\x00\x01\x86\xa0\x00\x01\x86\xa0", 8);
                 png += std::string(64, '\0');
                 return png;
               }()});
  struct Case {
    std::string url;
    web::DownloadKind kind;
    // An empty part is found in every string, so those cases only ask for some error text.
    // "imeout" leaves out its first letter to match either capitalisation.
    std::string errorPart;
  };
  const Case cases[] = {
      {server.url("/missing"), web::DownloadKind::Document, "HTTP 404"},
      {server.url("/loop"), web::DownloadKind::Document, "redirect"},
      {server.url("/to-file"), web::DownloadKind::Document, ""},
      {server.url("/big"), web::DownloadKind::Document, "larger than 65536 bytes"},
      {server.url("/hang"), web::DownloadKind::Document, "imeout"},
      {server.url("/garbage.png"), web::DownloadKind::Picture, "image:"},
      {server.url("/huge.png"), web::DownloadKind::Picture, "larger than 4096"},
      {"http://127.0.0.1:1/closed", web::DownloadKind::Document, ""},
      {"ftp://127.0.0.1/x", web::DownloadKind::Document, "scheme not allowed: ftp"},
      {"javascript:alert(1)", web::DownloadKind::Document, "scheme not allowed: javascript"},
      {"no address", web::DownloadKind::Document, "scheme not allowed"},
      {web::fileUrl(kContent / "no-such-file.xml"), web::DownloadKind::Document, ""},
  };
  for (const Case& c : cases) {
    web::Download d = fetched(c.url, c.kind);
    EXPECT_FALSE(d.succeeded()) << c.url;
    EXPECT_FALSE(d.error().empty()) << c.url;
    EXPECT_NE(d.error().find(c.errorPart), std::string::npos) << c.url << ": " << d.error();
    // A failed download hands out no partial content, even where the server did send a body, as
    // with the 404 and its "no".
    EXPECT_TRUE(d.text().empty()) << c.url;
    EXPECT_TRUE(d.picture().empty()) << c.url;
  }
}

TEST_F(Downloads, ManyAtOnceEachGetTheirOwnBody) {
  std::vector<web::Download> all;
  // All sixteen are started before the first wait, so they can overlap and finish in any order.
  // Each handle must still hold the body of its own address.
  for (int i = 0; i < 16; ++i) {
    server.route("/n" + std::to_string(i), {.body = "body " + std::to_string(i)});
    all.push_back(client.text(server.url("/n" + std::to_string(i))));
  }
  for (int i = 0; i < 16; ++i) {
    ASSERT_TRUE(test::waitFor(all[i]));
    EXPECT_EQ(all[i].text(), "body " + std::to_string(i));
  }
}

TEST(DownloadHandles, DefaultAndClientlessDownloadsHaveFailed) {
  // A handle that never had a transfer counts as done and failed, so code waiting on it goes on
  // instead of waiting forever.
  web::Download none;
  EXPECT_TRUE(none.isDone());
  EXPECT_FALSE(none.succeeded());
  engine::Engine engine;
  engine.log().setEcho(false);
  web::Download d =
      web::WebClient::fetch(engine, "https://example.com/", web::DownloadKind::Document);
  EXPECT_TRUE(d.isDone());
  EXPECT_EQ(d.error(), "no web client");
}

// A routine waits for a download with co_await and resumes on the main thread once it is done.
struct Fetcher : engine::Behaviour {
  // The test sets `url` before the routine starts and then watches `resumed` and `got`.
  ENGINE_COMPONENT(Fetcher)
  std::string url;
  std::string got;
  bool resumed = false;
  engine::Routine Fetch() {
    web::Download d = web::WebClient::fetch(engine(), url, web::DownloadKind::Document);
    co_await d;
    // Nothing suspends between here and the end, so whoever sees `resumed` set between frames also
    // finds `got` filled.
    resumed = true;
    got = d.text();
  }
  void start() override { startRoutine(Fetch()); }
};

TEST_F(Downloads, RoutinesResumeWhenTheirDownloadIsDone) {
  engine::Engine engine;
  engine.log().setEcho(false);
  test::addWebClient(engine);
  server.route("/held", {.body = "late", .held = true});
  Fetcher* f = nullptr;
  // start() launches Fetch, which reads `url` straight away, so the component is created and given
  // its address in one batch.
  engine.batch([&] {
    f = &engine.createObject("F").addComponent<Fetcher>();
    f->url = server.url("/held");
  });
  // Thirty frames with the response held back: the routine has to stay suspended while frames go
  // on running.
  for (int i = 0; i < 30; ++i)
    engine.runFrame(1.0f / 60.0f);
  EXPECT_FALSE(f->resumed) << "the response has not been sent yet";
  server.release("/held");
  ASSERT_TRUE(test::pumpUntil(engine, [&] { return f->resumed; }));
  EXPECT_EQ(f->got, "late");
}

TEST(FileAddresses, AreEscapedAndAbsolute) {
  // The space becomes %20 and the percent sign itself %25, otherwise "%.x" would read as an
  // escape.
  EXPECT_EQ(web::fileUrl("/srv/a b/c%.xml"), "file:///srv/a%20b/c%25.xml");
  // Schemes compare in lower case. One that starts with a digit is no scheme, so "1http" gives an
  // empty string just like a relative path.
  EXPECT_EQ(web::schemeOf("HTTPS://x"), "https");
  EXPECT_EQ(web::schemeOf("pictures/x.png"), "");
  EXPECT_EQ(web::schemeOf("1http://x"), "");
}

// What a document may make the game open locally: a document from the network nothing at all;
// the bundled content only regular files of its own folder, links resolved. A FIFO or a device
// is never opened, whoever names it, and a download of one ends at once instead of hanging.
TEST(LocalAddresses, OnlyTheBundledContentReachesItsOwnRegularFiles) {
  test::TempDir dir;
  const std::filesystem::path content = dir / "content", outside = dir / "outside";
  std::filesystem::create_directories(content / "pictures");
  std::filesystem::create_directories(outside);
  // Three letters, not a real picture: the address check decides by path and file type and never
  // decodes.
  std::ofstream(content / "pictures" / "menuad.png") << "png";
  std::ofstream(outside / "secret.png") << "png";
  // Opening a FIFO to read normally blocks until somebody writes to it, and /dev/zero below never
  // ends. Either would hang a reader that opened it first and asked later.
  ASSERT_EQ(mkfifo((content / "pictures" / "fifo.png").c_str(), 0644), 0);
  std::filesystem::create_symlink(outside / "secret.png", content / "pictures" / "link.png");
  std::filesystem::create_symlink("/dev/zero", content / "pictures" / "zero.png");
  // Only the address of the document matters; no such file is created in the temporary folder.
  const std::string bundledDocument = web::fileUrl(content / "commonmenuadxml" / "simulation.xml");
  const std::string remoteDocument = "https://content.example/commonmenuadxml/simulation.xml";
  const std::vector<std::filesystem::path> folders = {content};
  const auto inContent = [&](const char* name) {
    return web::fileUrl(content / "pictures" / name);
  };
  struct Case {
    std::string picture;
    std::string document;
    bool allowed;
  };
  // Both addresses count. The same menuad.png is allowed for the bundled document, but refused for
  // the network document and for a document outside the folder. A path is judged by where it
  // leads: link.png lies inside the folder but points outside, and "../.." climbs out of it. As a
  // host, "localhost" means this machine and any other name is refused.
  const Case cases[] = {
      {"https://content.example/pictures/menuad.png", remoteDocument, true},
      {"http://127.0.0.1:8080/menuad.png", bundledDocument, true},
      {inContent("menuad.png"), bundledDocument, true},
      {"file://localhost" + (content / "pictures" / "menuad.png").string(), bundledDocument, true},
      {inContent("menuad.png"), remoteDocument, false},
      {"file:///dev/stdin", remoteDocument, false},
      {"file:///dev/stdin", bundledDocument, false},
      {inContent("fifo.png"), bundledDocument, false},
      {inContent("zero.png"), bundledDocument, false},
      {inContent("link.png"), bundledDocument, false},
      {inContent("missing.png"), bundledDocument, false},
      {web::fileUrl(outside / "secret.png"), bundledDocument, false},
      {web::fileUrl(content) + "/pictures/../../outside/secret.png", bundledDocument, false},
      {web::fileUrl(content) + "/pictures/menuad.png%00.txt", bundledDocument, false},
      {"file://evil.example" + (content / "pictures" / "menuad.png").string(), bundledDocument,
       false},
      {inContent("menuad.png"), web::fileUrl(outside / "document.xml"), false},
      {"ftp://content.example/menuad.png", bundledDocument, false},
  };
  for (const Case& c : cases) {
    std::string why;
    EXPECT_EQ(web::pictureAddressAllowed(c.picture, c.document, folders, why), c.allowed)
        << c.picture << " from " << c.document << ": " << why;
    // The reason is filled exactly when the address is refused, so callers can show it as it is.
    EXPECT_EQ(why.empty(), c.allowed) << c.picture;
  }

  // Here the client gets the addresses directly, without pictureAddressAllowed in front, so it has
  // to refuse these files by itself.
  web::WebClient client{test::testWebOptions()};
  for (const char* name : {"fifo.png", "zero.png"}) {
    web::Download d = client.fetch(inContent(name), web::DownloadKind::Picture);
    ASSERT_TRUE(test::waitFor(d)) << name << " never finished";
    EXPECT_NE(d.error().find("not a regular file"), std::string::npos) << d.error();
  }
}

TEST(AtomicWrites, ReplaceTheWholeFileAndLeaveNoTemporary) {
  test::TempDir dir;
  engine::Log log;
  log.setEcho(false);
  const auto file = dir / "allcommon";
  ASSERT_TRUE(engine::writeFileAtomically(file, "first", log));
  ASSERT_TRUE(engine::writeFileAtomically(file, "second", log));
  std::ifstream in(file);
  std::string text((std::istreambuf_iterator<char>(in)), {});
  EXPECT_EQ(text, "second");
  EXPECT_FALSE(std::filesystem::exists(dir / "allcommon.part"));
  // The folder is not created on the way: the write returns false.
  EXPECT_FALSE(engine::writeFileAtomically(dir / "no-folder" / "x", "y", log));
  // A temporary left in the way, whatever it is, is dropped: never waited on, never followed.
  std::ofstream(dir / "elsewhere") << "keep";
  // First a FIFO, then a link to another file, each under the temporary's own name. The second
  // round also relies on the first write having removed the FIFO, since create_symlink throws if
  // the name is taken.
  for (int kind = 0; kind < 2; ++kind) {
    if (kind == 0) {
      ASSERT_EQ(mkfifo((dir / "allcommon.part").c_str(), 0644), 0);
    } else {
      std::filesystem::create_symlink(dir / "elsewhere", dir / "allcommon.part");
    }
    ASSERT_TRUE(engine::writeFileAtomically(file, "third", log));
    std::ifstream again(file);
    EXPECT_EQ(std::string((std::istreambuf_iterator<char>(again)), {}), "third");
  }
  // Had the write gone through the link, this file would now read "third".
  std::ifstream kept(dir / "elsewhere");
  EXPECT_EQ(std::string((std::istreambuf_iterator<char>(kept)), {}), "keep");
}

}  // namespace
