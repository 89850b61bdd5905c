// Name records, index entries, administrative labels and Turkish-letter folding.
#include <gtest/gtest.h>

#include <cstdlib>
#include <cstring>
#include <string>

#include "core/list.h"
#include "mapdata/mapfiles.h"
#include "mapdata/namefold.h"
#include "mapdata/names.h"
#include "tests/common/testkit.h"
#include "tests/mapdata/handbytes.h"

using namespace handbytes;

namespace {

// Builds one name record: a length byte, the name bytes, a two-byte count and that many four-byte
// pointers, low byte first. nameRecord("OK", {1}) gives 02 4F 4B 01 00 01 00 00 00. The length is
// cast to one byte, so a name must stay within 255 bytes.
bytes nameRecord(const std::string& name, std::vector<uint32_t> pointers) {
  bytes b;
  b.push_back(static_cast<uint8_t>(name.size()));
  b.insert(b.end(), name.begin(), name.end());
  le(b, b.size(), 2, pointers.size());
  for (uint32_t p : pointers) le(b, b.size(), 4, p);
  return b;
}

// A name file: 128-byte header, name area at `area`, index after the records.
struct namefilebytes {
  bytes data;
  std::vector<uint32_t> offsets;
  // Lays the records down first, then the index, and fills the header slots last, when both
  // positions are known. The 0x55 filler makes a read from a wrong place give something other than
  // zeros.
  namefilebytes(std::vector<bytes> records, std::vector<uint32_t> indexEntries, uint32_t area = 200) {
    data.assign(area, 0x55);
    for (const bytes& r : records) {
      // Taken before the record is appended and counted from the name area, not from the file
      // start.
      offsets.push_back(static_cast<uint32_t>(data.size() - area));
      data.insert(data.end(), r.begin(), r.end());
    }
    // Unlike the record offsets, the index position counts from the start of the file.
    uint32_t index = static_cast<uint32_t>(data.size());
    for (uint32_t e : indexEntries) le(data, data.size(), 4, e);
    le(data, 0, 4, area);
    le(data, 8, 4, index);
    // The header holds the index size in bytes, which is why installNetworkNames divides by 4.
    le(data, 12, 4, indexEntries.size() * 4);
  }
};

// The top byte is widened to unsigned before the shift, since 0x80 << 24 does not fit a signed
// int.
uint32_t u32(const bytes& b, size_t at) {
  return static_cast<uint32_t>(b[at] | b[at + 1] << 8 | b[at + 2] << 16 | uint32_t{b[at + 3]} << 24);
}

// Points the road name globals at the file as the loader would.
void installNetworkNames(namefilebytes& f) {
  // The globals borrow the vector's storage, so f must outlive the reads and must not grow after
  // this.
  networkNameMap = f.data.data();
  networkNameMapSize = f.data.size();
  OFFSET_NETWORK_NAME_FILE = u32(f.data, 0);
  OFFSET_NETWORK_NAME_INDEX = u32(f.data, 8);
  numberOfNetworkNameIndexItem = static_cast<int32_t>(u32(f.data, 12) / 4);
}

}  // namespace

TEST(NameRecord, RoadAndPoiLengthConventions) {
  // 11 Windows-1254 bytes with u-umlaut (0xFC) kept as it is.
  const std::string name = "G\xFC" "ZELYALI S";
  ASSERT_EQ(name.size(), 11u);
  // The empty record takes 3 bytes, a zero length and a zero count, so the named one lies at
  // offset 3 and a reader that ignored its offset would return the wrong name.
  namefilebytes roads({nameRecord("", {}), nameRecord(name, {72, 99})}, {});
  namefilebytes pois({nameRecord("", {}), nameRecord(name, {16})}, {}, 128);
  installNetworkNames(roads);
  poiNameMap = pois.data.data();
  poiNameMapSize = pois.data.size();
  OFFSET_POI_NAME_FILE = 128;

  string road = readName_v2(static_cast<int32_t>(roads.offsets[1]));
  EXPECT_EQ(road.len, 11);
  EXPECT_EQ(std::string(road.text), name);
  EXPECT_GE(road.capacity, 12);  // honest: the text and its NUL were allocated
  string label = readNameAsLabel(static_cast<int32_t>(roads.offsets[1]));
  EXPECT_EQ(label.len, 11);
  // Twelve bytes, so the comparison takes in the closing NUL.
  EXPECT_EQ(std::memcmp(label.text, road.text, 12), 0);
  string poi = readPoiName(static_cast<int32_t>(pois.offsets[1]));
  // A POI length counts the closing NUL, 11 + 1, while the road length above does not.
  EXPECT_EQ(poi.len, 12);
  EXPECT_EQ(std::string(poi.text), name);
  EXPECT_EQ(static_cast<uint8_t>(poi.text[1]), 0xFC);

  // An empty name is still an allocated string holding a NUL, so the caller has something to free.
  string emptyRoad = readName_v2(0);
  EXPECT_EQ(emptyRoad.len, 0);
  ASSERT_NE(emptyRoad.text, nullptr);
  EXPECT_EQ(emptyRoad.text[0], '\0');
  string emptyPoi = readPoiName(0);
  EXPECT_EQ(emptyPoi.len, 1);
  for (string* s : {&road, &label, &poi, &emptyRoad, &emptyPoi}) free(s->text);
}

TEST(NameRecord, ReadsAreBoundedByTheFile) {
  testkit::capture_log();
  // The last record claims 200 bytes of name that the file does not hold.
  bytes broken = {200, 'A', 'B'};
  // The first record takes 1 + 2 + 2 + 4 = 9 bytes, so the broken one starts at offset 9. With no
  // index entries the file ends right after its three bytes.
  namefilebytes roads({nameRecord("OK", {1}), broken}, {});
  installNetworkNames(roads);
  // Offset -1 lands in the filler just before the name area, and INT32_MAX plus the area start of
  // 200 would overflow a 32-bit signed sum. Each refusal still returns an allocated empty string.
  for (int32_t offset : {static_cast<int32_t>(roads.offsets[1]), -1, 1 << 24, INT32_MAX}) {
    string s = readName_v2(offset);
    ASSERT_NE(s.text, nullptr) << offset;
    EXPECT_EQ(s.len, 0) << offset;
    EXPECT_EQ(s.text[0], '\0');
    free(s.text);
  }
  EXPECT_TRUE(testkit::log_contains("readName_v2: no name record"));
  namerecordview v = readNameRecordView(NAME_FILE_NETWORK, roads.offsets[0]);
  ASSERT_EQ(v.valid, 1);
  EXPECT_EQ(v.length, 2);
  EXPECT_EQ(v.pointerCount, 1);
  EXPECT_EQ(nameRecordPointer(v, 0), 1);
  EXPECT_EQ(nameRecordPointer(v, 1), 0);  // past its pointers
  EXPECT_EQ(readNameRecordView(NAME_FILE_NETWORK, roads.offsets[1]).valid, 0);
  // Pointers that run past the file make the record invalid as a whole.
  bytes shortPointers = nameRecord("X", {1, 2, 3});
  // The record shrinks from 16 to 14 bytes, which cuts the third pointer in half.
  shortPointers.resize(shortPointers.size() - 2);
  namefilebytes cut({shortPointers}, {});
  installNetworkNames(cut);
  EXPECT_EQ(readNameRecordView(NAME_FILE_NETWORK, 0).valid, 0);
  string x = readName_v2(0);  // the name itself is there
  EXPECT_EQ(std::string(x.text), "X");
  free(x.text);
  EXPECT_EQ(readNameRecordView(7, 0).valid, 0);
}

TEST(NameIndex, EntryOffsetAndSearchableBit) {
  // The top bit of an entry is the searchable flag and the lower 31 bits are the name offset:
  // 0x80000010 is offset 16 with the flag set, 0x00000010 the same offset without it.
  namefilebytes roads({nameRecord("A", {})}, {0x80000010u, 0x00000010u, 0xFFFFFFFFu});
  installNetworkNames(roads);
  ASSERT_EQ(numberOfNameIndexItems(NAME_FILE_NETWORK), 3);
  nameindexentry a = readNameIndexEntry(NAME_FILE_NETWORK, 0);
  EXPECT_EQ(a.valid, 1);
  EXPECT_EQ(a.nameOffset, 16);
  EXPECT_EQ(a.searchable, 1);
  nameindexentry b = readNameIndexEntry(NAME_FILE_NETWORK, 1);
  EXPECT_EQ(b.nameOffset, 16);
  EXPECT_EQ(b.searchable, 0);
  nameindexentry c = readNameIndexEntry(NAME_FILE_NETWORK, 2);
  EXPECT_EQ(c.nameOffset, 0x7FFFFFFF);
  EXPECT_EQ(c.searchable, 1);
  // With three entries the valid numbers run from 0 to 2, so 3 is the first one refused.
  EXPECT_EQ(readNameIndexEntry(NAME_FILE_NETWORK, 3).valid, 0);
  EXPECT_EQ(readNameIndexEntry(NAME_FILE_NETWORK, -1).valid, 0);
  // The bytes 10 00 00 80 as they lie in the file.
  EXPECT_EQ(roads.data[roads.data.size() - 12], 0x10);
  EXPECT_EQ(roads.data[roads.data.size() - 9], 0x80);
}

TEST(NameRecord, RoadNameThroughItsRecordAndUnnamedRoads) {
  namefilebytes roads({nameRecord("ANKARA YOLU", {0})}, {});
  installNetworkNames(roads);
  road named;
  named.named = 1;
  // This offset is 0, a valid place for the first record, so an offset of zero cannot be taken to
  // mean an unnamed road.
  named.nameOffset = roads.offsets[0];
  bytes net(72, 0);
  bytes a = roadHead(named);
  net.insert(net.end(), a.begin(), a.end());
  // Road positions count from byte 72, after the header, so the second record's position is just
  // the size of the first.
  const int32_t second = static_cast<int32_t>(a.size());
  bytes b = roadHead(road{});
  net.insert(net.end(), b.begin(), b.end());
  // Set after the last insert, because an insert may move the vector's storage.
  networkMap = net.data();
  networkMapSize = net.size();
  string s = readNameFromFeature_v2(0);
  EXPECT_EQ(std::string(s.text), "ANKARA YOLU");
  EXPECT_EQ(s.len, 11);
  free(s.text);
  // An unnamed road gives a null text with zero length and capacity, unlike the allocated empty
  // string for an empty name, so there is nothing to free.
  string none = readNameFromFeature_v2(second);
  EXPECT_EQ(none.text, nullptr);
  EXPECT_EQ(none.len, 0);
  EXPECT_EQ(none.capacity, 0);
  string outside = readNameFromFeature_v2(1 << 20);
  EXPECT_EQ(outside.text, nullptr);
  // net is local to this test, so the global must not keep pointing at it.
  networkMap = nullptr;
  networkMapSize = 0;
}

TEST(NameRecord, PoiNameOfFeatureAndReversePointers) {
  namefilebytes pois({nameRecord("ECZANE", {0, 16, 32})}, {}, 128);
  poiNameMap = pois.data.data();
  poiNameMapSize = pois.data.size();
  OFFSET_POI_NAME_FILE = 128;
  bytes poiFile(16, 0);
  // The record starts after 16 header bytes and keeps its name offset at byte 6.
  le(poiFile, 16 + 6, 4, pois.offsets[0]);
  poiFile.resize(32, 0);
  poiMap = poiFile.data();
  poiMapSize = poiFile.size();
  string s = readPoiNameFromFeature(0);
  EXPECT_EQ(std::string(s.text), "ECZANE");
  EXPECT_EQ(s.len, 7);
  free(s.text);
  // Reverse pointers of the record at name offset position + 1.
  intlist l = readPoiReversePointers(-1);
  // Position -1 leads to name offset 0, the ECZANE record with its three pointers.
  ASSERT_EQ(l.used, 3);
  EXPECT_EQ(l.array[2], 32);
  _intlist_free(&l);
  intlist none = readPoiReversePointers(1000);
  EXPECT_EQ(none.used, 0);
  _intlist_free(&none);
}

TEST(OrderLabel, RecordFromByte64OfTheRoadNameFile) {
  bytes f(64, 0);
  le(f, 64, 3, 3300000);
  le(f, 67, 3, 4700000);
  le(f, 70, 1, 4);  // k: k + 1 text bytes follow
  const std::string text = "KONYA";
  f.insert(f.end(), text.begin(), text.end());
  networkNameMap = f.data();
  networkNameMapSize = f.size();
  orderlabel l = readOrderLabel(0);
  EXPECT_EQ(std::string(l.text.text), "KONYA");
  // Five letters and the closing NUL, as with POI names.
  EXPECT_EQ(l.text.len, 6);
  // The coordinates are stored whole, with no origin added. Both are below 2^24, so a float holds
  // them exactly.
  EXPECT_EQ(l.x, 3300000.0f);
  EXPECT_EQ(l.y, 4700000.0f);
  free(l.text.text);
  // The buffer is untouched but its stated size now leaves out the last letter. The whole record
  // is refused, coordinates included, and the text comes back empty but allocated.
  networkNameMapSize = f.size() - 1;
  orderlabel cut = readOrderLabel(0);
  EXPECT_EQ(cut.x, 0.0f);
  EXPECT_EQ(std::string(cut.text.text), "");
  free(cut.text.text);
}

TEST(NameFold, TurkishLettersAndAscii) {
  // '@' and '[' are the neighbours of 'A' and 'Z' and catch an off-by-one in the ASCII range. 0xC4
  // is a letter outside the Turkish set and must pass unchanged.
  const std::pair<uint8_t, char> table[] = {
      {0xC7, 'c'}, {0xE7, 'c'}, {0xD0, 'g'}, {0xF0, 'g'}, {0xD6, 'o'}, {0xF6, 'o'},
      {0xDC, 'u'}, {0xFC, 'u'}, {0xDD, 'i'}, {0xFD, 'i'}, {0xDE, 's'}, {0xFE, 's'},
      {'A', 'a'},  {'Z', 'z'},  {'a', 'a'},  {'0', '0'},  {'@', '@'},  {'[', '['},
      {0xC4, static_cast<char>(0xC4)}, {0x00, '\0'},
  };
  for (auto [in, out] : table) {
    // The expected value goes through uint8_t because a signed char would turn 0xC4 into -60.
    EXPECT_EQ(foldTurkishByte(in), static_cast<uint8_t>(out)) << static_cast<int>(in);
    // Folding twice gives the same byte as folding once, so text that is already folded may be
    // folded again.
    EXPECT_EQ(foldTurkishByte(foldTurkishByte(in)), static_cast<uint8_t>(out));
  }
  // The literal is split because A is a hex digit and would otherwise become part of the escape.
  char text[] = "\xC7" "ANKAYA";
  foldTurkishText(text, 7);
  EXPECT_STREQ(text, "cankaya");
}

TEST(NameFold, FoldedUnsignedOrderWithPrefixFirst) {
  // Lengths are passed separately, so the comparison does not depend on a closing NUL.
  auto cmp = [](const std::string& a, const std::string& b) {
    return compareFoldedNames(reinterpret_cast<const uint8_t*>(a.data()), static_cast<int32_t>(a.size()),
                              reinterpret_cast<const uint8_t*>(b.data()), static_cast<int32_t>(b.size()));
  };
  EXPECT_EQ(cmp("\xC7" "ANKAYA", "cankaya"), 0);
  EXPECT_EQ(cmp("AB", "ABC"), -1);
  EXPECT_EQ(cmp("ABC", "AB"), 1);
  // Unfolded bytes would give the opposite answer, since 'B' is 0x42 and 'a' is 0x61.
  EXPECT_EQ(cmp("B", "a"), 1);           // folded: b > a
  EXPECT_EQ(cmp("z", "\xC4"), -1);       // unsigned: 0xC4 after every ASCII letter
  EXPECT_EQ(cmp("\xFE" "EKER", "SEKER"), 0);
  EXPECT_EQ(cmp("", ""), 0);
  EXPECT_EQ(cmp("", "A"), -1);
}
