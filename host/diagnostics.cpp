/*
 * Exercises SQLite and SpatiaLite end to end in a throwaway in-memory database, and holds two
 * small JNI probes that share nothing with it. The database test creates a point, a line and a
 * polygon table, then fills each in its own transaction and logs what a count query reports after
 * the commit. One connection runs through all the helpers, and the first failing step closes it
 * and ends the test. The log tells how far the test came; the return value only separates an
 * unreadable folder (1) and a failed open (-1) from everything later (0).
 */
#include "host/diagnostics.h"

#include <dirent.h>
// sqlite3.h first: spatialite.h uses its types.
#include <sqlite3.h>
#include <spatialite.h>

#include <cstdio>
#include <cstdlib>
#include <ctime>

#include "core/str.h"
#include "host/engine.h"
#include "platform/android_log.h"

namespace {

// Closes the database and gives the test's result.
int32_t finish(sqlite3* db, int32_t result) {
  // Statements must be finalized before this: sqlite3_close refuses with SQLITE_BUSY while one is
  // left. It also rolls back an open transaction, which the early exits between BEGIN and COMMIT
  // rely on.
  sqlite3_close(db);
  return result;
}

// Runs one statement; on failure logs "Error: %s\n" and frees the message.
bool run(sqlite3* db, const char* sql) {
  char* error = nullptr;
  if (sqlite3_exec(db, sql, nullptr, nullptr, &error) == SQLITE_OK) return true;
  // SQLite can fail without supplying a message, hence the fallback to the connection's own error
  // text.
  LOGI("Error: %s\n", error ? error : sqlite3_errmsg(db));
  sqlite3_free(error);
  return false;
}

// Logs "Inserted %d entities of type %s SRID=%d\n" per row of the distinct count;
// false when there is none (or the query fails).
bool logCount(sqlite3* db, const char* table, const char* kindPlural) {
  string sql;
  _string_new(&sql, "SELECT DISTINCT Count(*), ST_GeometryType(geom), ST_Srid(geom) FROM %s", table);
  sqlite3_stmt* stmt = nullptr;
  const bool prepared = sqlite3_prepare_v2(db, sql.text, -1, &stmt, nullptr) == SQLITE_OK;
  // The prepared statement keeps its own copy of the SQL, so the text can go before the first
  // step.
  std::free(sql.text);
  if (!prepared) {
    LOGI("Error: %s\n", sqlite3_errmsg(db));
    return false;
  }
  int rows = 0;
  while (sqlite3_step(stmt) == SQLITE_ROW) {
    const unsigned char* type = sqlite3_column_text(stmt, 1);
    // The type is NULL when there is no geometry to describe, and a null pointer must not reach
    // %s.
    LOGI("Inserted %d entities of type %s SRID=%d\n", sqlite3_column_int(stmt, 0),
         type ? reinterpret_cast<const char*>(type) : "", sqlite3_column_int(stmt, 2));
    rows++;
  }
  sqlite3_finalize(stmt);
  if (rows == 0) LOGI("Unexpected error: ZERO %s found ??????\n", kindPlural);
  return rows > 0;
}

// Inserts the line or polygon rows through one prepared statement in one transaction.
// `wkt` writes row i's geometry text.
bool insertRows(sqlite3* db, int32_t rows, const char* table, const char* namePattern, void (*wkt)(string*, int32_t)) {
  string sql;
  _string_new(&sql, "INSERT INTO %s (id, name, geom) VALUES (?, ?, GeomFromText(?, 4326))", table);
  sqlite3_stmt* stmt = nullptr;
  if (sqlite3_prepare_v2(db, sql.text, -1, &stmt, nullptr) != SQLITE_OK) {
    LOGI("SQL error: %s\n%s\n", sql.text, sqlite3_errmsg(db));
    std::free(sql.text);
    return false;
  }
  std::free(sql.text);
  if (!run(db, "BEGIN")) {
    sqlite3_finalize(stmt);
    return false;
  }
  string name = {nullptr, 0, 0};
  string geometry = {nullptr, 0, 0};
  bool ok = true;
  for (int i = 1; ok && i <= rows; i++) {
    _string_renew(&name, namePattern, i);
    wkt(&geometry, i);
    // A statement that has been stepped must be reset before it accepts new bindings.
    sqlite3_reset(stmt);
    sqlite3_clear_bindings(stmt);
    sqlite3_bind_int(stmt, 1, i);
    // SQLITE_STATIC makes SQLite use the buffer without copying it, so both texts must stay
    // unchanged until the step below has run.
    sqlite3_bind_text(stmt, 2, name.text, -1, SQLITE_STATIC);
    sqlite3_bind_text(stmt, 3, geometry.text, -1, SQLITE_STATIC);
    if (sqlite3_step(stmt) != SQLITE_DONE) {
      LOGI("sqlite3_step() error: [%s]\n", sqlite3_errmsg(db));
      ok = false;
    }
  }
  std::free(name.text);
  std::free(geometry.text);
  sqlite3_finalize(stmt);
  // After a failed row COMMIT is skipped, and the transaction stays open until the caller closes
  // the connection.
  return ok && run(db, "COMMIT");
}

}  // namespace

extern "C" {

// Gives Java a new Point(5, 6), or null when the class, the constructor or the object cannot be
// had.
JNIEXPORT jobject JNICALL Java_com_pelistrom_duvaruveriduzivava_Karvon_GetTestObject(JNIEnv* env, jobject) {
  jclass cls = env->FindClass("com/pelistrom/duvaruveriduzivava/Point");
  // The exception check stands first so that it runs even when the class is null; a pending
  // exception would make the next JNI lookup illegal.
  if (clearJavaException(env, "FindClass Point") || !cls) {
    LOGI("GetTestObject: class Point not found\n");
    return nullptr;
  }
  jmethodID init = env->GetMethodID(cls, "<init>", "(FF)V");
  if (clearJavaException(env, "GetMethodID Point.<init>(FF)V") || !init) {
    LOGI("GetTestObject: constructor Point(FF)V not found\n");
    env->DeleteLocalRef(cls);
    return nullptr;
  }
  jobject point = env->NewObject(cls, init, 5.0, 6.0);  // floats travel as doubles
  env->DeleteLocalRef(cls);
  if (clearJavaException(env, "new Point(5, 6)")) return nullptr;
  return point;
}

JNIEXPORT void JNICALL Java_Callbacks_nativeMethod(JNIEnv* env, jobject self, jint depth) {
  recordJniEnvironment(env);
  jclass cls = env->GetObjectClass(self);
  jmethodID callback = env->GetMethodID(cls, "callback", "(I)V");
  // Released before the callback, so nested calls don't pile up local references. This call is
  // allowed even with the lookup's exception pending, and the method ID stays valid because `self`
  // keeps its class loaded.
  env->DeleteLocalRef(cls);
  if (!callback) {
    if (env->ExceptionCheck()) env->ExceptionClear();  // NoSuchMethodError of the lookup
    return;
  }
  LOGI("In C, depth = %d, about to enter Java\n", depth);
  env->CallVoidMethod(self, callback, depth);
  // An exception thrown by the callback stays pending: it goes on to the Java caller,
  // and no further JNI call is made here.
  LOGI("In C, depth = %d, back from Java\n", depth);
}

// Row i's corners lie at plus or minus (10 + i / 1000) degrees, written with six
// decimals so that every row's value is kept whole.
void spatialiteTestLineText(string* s, int32_t i) {
  // Row 1 gives v = 10.001 and, being odd, six points: -180 -90, the four corners, 180 90. Row 2
  // gives 10.002 and the four corners alone, an open line.
  const double v = 10.0 + i / 1000.0;
  const bool odd = (i % 2) == 1;
  _string_renew(s, "LINESTRING(%s%1.6f %1.6f, %1.6f %1.6f, %1.6f %1.6f, %1.6f %1.6f%s)",
                odd ? "-180.0 -90.0, " : "", -v, -v, v, -v, v, v, -v, v, odd ? ", 180.0 90.0" : "");
}

// Writes a square ring whose first corner is repeated at the end, since WKT polygons must be
// closed. Row 500 runs from -10.5 -10.5 round to the same point.
void spatialiteTestPolygonText(string* s, int32_t i) {
  const double v = 10.0 + i / 1000.0;
  _string_renew(s, "POLYGON((%1.6f %1.6f, %1.6f %1.6f, %1.6f %1.6f, %1.6f %1.6f, %1.6f %1.6f))", -v, -v, v, -v, v,
                v, -v, v, -v, -v);
}

int32_t spatialiteTest() { return spatialiteTestRows(100000); }

int32_t spatialiteTestRows(int32_t rows) {
  const clock_t t0 = clock();
  LOGI("\n\n******* hard-linked libspatialite ********\n\n");

  // The folder is only listed and the path only logged; the database itself never touches the
  // disk.
  const char* folder = documentsFolderPath.text ? documentsFolderPath.text : "";
  string path;
  _string_new(&path, "%s/%s", folder, "test.sqlite");
  LOGI("%s\n", path.text);
  LOGI("%s\n", folder);
  std::free(path.text);

  DIR* dir = opendir(folder);
  if (!dir) {
    std::perror(folder);
    return 1;
  }
  while (const dirent* entry = readdir(dir)) LOGI("%s\n", entry->d_name);
  closedir(dir);

  sqlite3* db = nullptr;
  if (sqlite3_open_v2(":memory:", &db, SQLITE_OPEN_READWRITE | SQLITE_OPEN_CREATE, nullptr) != SQLITE_OK) {
    LOGI("cannot open 'test.sqlite': %s\n", sqlite3_errmsg(db));
    return finish(db, -1);
  }
  LOGI("SQLite version: %s\n", sqlite3_libversion());
  LOGI("SpatiaLite version: %s\n", spatialite_version());

  char* error = nullptr;
  // Creates the metadata tables that AddGeometryColumn writes to, so it must precede the table
  // loop. SpatiaLite's functions must already be available on the connection.
  if (sqlite3_exec(db, "SELECT InitSpatialMetadata()", nullptr, nullptr, &error) != SQLITE_OK) {
    LOGI("InitSpatialMetadata() error: %s\n", error ? error : sqlite3_errmsg(db));
    sqlite3_free(error);
    return finish(db, 0);
  }

  static constexpr const char* kTables[][2] = {
      {"test_pt", "POINT"}, {"test_ln", "LINESTRING"}, {"test_pg", "POLYGON"}};
  for (const auto& table : kTables) {
    string sql;
    _string_new(&sql, "CREATE TABLE %s (id INTEGER NOT NULL, name TEXT NOT NULL)", table[0]);
    bool ok = run(db, sql.text);
    // The geometry column is added by SpatiaLite rather than in CREATE TABLE, so that its type and
    // SRID 4326 are registered; the inserts must use the same SRID.
    _string_renew(&sql, "SELECT AddGeometryColumn('%s', 'geom', 4326, '%s', 'XY')", table[0], table[1]);
    ok = ok && run(db, sql.text);
    std::free(sql.text);
    if (!ok) return finish(db, 0);
  }
  // Milliseconds of processor time, not elapsed time, up to the finished tables; the inserts are
  // not included.
  LOGI("%ld", static_cast<long>((clock() - t0) * 1000 / CLOCKS_PER_SEC));

  if (!run(db, "BEGIN")) return finish(db, 0);
  string insert;
  // Every point row is identical, id included, which works because id carries no uniqueness
  // constraint. The text is parsed anew for each row, unlike the bound statement of insertRows.
  _string_new(&insert,
              "INSERT INTO test_pt (id, name, geom) VALUES (1, 'test POINT #1', "
              "GeomFromText('POINT(%1.6f %1.6f)', 4326))",
              1000.0, 1000.0);
  bool ok = true;
  for (int i = 0; ok && i < rows; i++) ok = run(db, insert.text);
  std::free(insert.text);
  if (!ok || !run(db, "COMMIT")) return finish(db, 0);
  if (!logCount(db, "test_pt", "POINTs")) return finish(db, 0);

  if (!insertRows(db, rows, "test_ln", "test LINESTRING #%d", spatialiteTestLineText)) return finish(db, 0);
  if (!logCount(db, "test_ln", "LINESTRINGs")) return finish(db, 0);

  if (!insertRows(db, rows, "test_pg", "test POLYGON #%d", spatialiteTestPolygonText)) return finish(db, 0);
  if (!logCount(db, "test_pg", "POLYGONs")) return finish(db, 0);

  return finish(db, 0);
}

}  // extern "C"
