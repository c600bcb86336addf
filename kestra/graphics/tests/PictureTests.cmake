# Tests and the fuzz target of the picture decoders and their display. Included from the
# graphics folder's CMakeLists; the display tests need the kestra_graphics library.
set(PICTURE_DIR ${CMAKE_CURRENT_LIST_DIR}/..)
set(PICTURE_DECODER_SOURCES
    ${PICTURE_DIR}/Picture.cpp ${PICTURE_DIR}/Pcx.cpp ${PICTURE_DIR}/Gif.cpp
    ${PICTURE_DIR}/PictureColours.cpp)
find_package(GIF REQUIRED)

add_executable(picture_decode_tests
    ${CMAKE_CURRENT_LIST_DIR}/PictureDecodeTests.cpp
    ${CMAKE_CURRENT_LIST_DIR}/PictureColourTests.cpp
    ${PICTURE_DECODER_SOURCES})
target_include_directories(picture_decode_tests PRIVATE ${PICTURE_DIR})
target_link_libraries(picture_decode_tests GIF::GIF GTest::gtest_main)
gtest_discover_tests(picture_decode_tests PROPERTIES LABELS sanitize)

if(TARGET kestra_graphics)
  # HostStub.cpp: the graphics tests' stand-in for the host's delay and mouse.
  add_executable(picture_show_tests ${CMAKE_CURRENT_LIST_DIR}/PictureShowTests.cpp
      ${CMAKE_CURRENT_LIST_DIR}/HostStub.cpp)
  target_include_directories(picture_show_tests PRIVATE ${PICTURE_DIR})
  target_link_libraries(picture_show_tests kestra_graphics GIF::GIF GTest::gtest_main)
  gtest_discover_tests(picture_show_tests PROPERTIES LABELS sanitize)
endif()

add_fuzz_target(fuzz_pictures ${CMAKE_CURRENT_LIST_DIR}/PictureFuzz.cpp ${PICTURE_DECODER_SOURCES})
if(TARGET fuzz_pictures)
  target_include_directories(fuzz_pictures PRIVATE ${PICTURE_DIR})
  target_link_libraries(fuzz_pictures GIF::GIF)
endif()
