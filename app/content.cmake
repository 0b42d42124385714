# Files built into the executable. Names are the keys of mirt::embedded::find.
set(MIRT_BARLOW_DIR "${MIRT_DEPS_DIR}/npm/node_modules/@expo-google-fonts/barlow")
set(MIRT_SHADER_DIR "${CMAKE_CURRENT_SOURCE_DIR}/renderer/shaders")
mirt_embed(TARGET mirt_content FILES
  "fonts/Barlow-Medium.ttf=${MIRT_BARLOW_DIR}/500Medium/Barlow_500Medium.ttf"
  "fonts/Barlow-Bold.ttf=${MIRT_BARLOW_DIR}/700Bold/Barlow_700Bold.ttf"
  "fonts/DejaVuSans.ttf=/usr/share/fonts/truetype/dejavu/DejaVuSans.ttf"
  # WGSL sources; module assembly (app/renderer/shaders.cpp) lists them per module.
  "shaders/common.wgsl=${MIRT_SHADER_DIR}/common.wgsl"
  "shaders/shadow.wgsl=${MIRT_SHADER_DIR}/shadow.wgsl"
)
