# Files built into the executable. Names are the keys of mirt::embedded::find.
set(MIRT_BARLOW_DIR "${MIRT_DEPS_DIR}/npm/node_modules/@expo-google-fonts/barlow")
set(MIRT_SHADER_DIR "${CMAKE_CURRENT_SOURCE_DIR}/renderer/shaders")

# The story's built-in catalogs, embedded: the cinematic catalog (kept beside
# the cinematics code) and the city voice bank (no voices yet, written into
# the build folder). App start-up validates both.
set(MIRT_STORY_DIR "${CMAKE_CURRENT_BINARY_DIR}/story")
file(CONFIGURE OUTPUT "${MIRT_STORY_DIR}/roda-voices.json" @ONLY CONTENT [=[
{"version": 3, "voices": []}
]=])

mirt_embed(TARGET mirt_content FILES
  "fonts/Barlow-Medium.ttf=${MIRT_BARLOW_DIR}/500Medium/Barlow_500Medium.ttf"
  "fonts/Barlow-Bold.ttf=${MIRT_BARLOW_DIR}/700Bold/Barlow_700Bold.ttf"
  "fonts/DejaVuSans.ttf=/usr/share/fonts/truetype/dejavu/DejaVuSans.ttf"
  # WGSL sources; module assembly (app/renderer/shaders.cpp) lists them per module.
  "shaders/common.wgsl=${MIRT_SHADER_DIR}/common.wgsl"
  "shaders/shadow.wgsl=${MIRT_SHADER_DIR}/shadow.wgsl"
  "shaders/trees.wgsl=${MIRT_SHADER_DIR}/trees.wgsl"
  "shaders/lighting.wgsl=${MIRT_SHADER_DIR}/lighting.wgsl"
  "shaders/atmosphere.wgsl=${MIRT_SHADER_DIR}/atmosphere.wgsl"
  "shaders/surface_light.wgsl=${MIRT_SHADER_DIR}/surface_light.wgsl"
  "shaders/basis.wgsl=${MIRT_SHADER_DIR}/basis.wgsl"
  "shaders/terrain.wgsl=${MIRT_SHADER_DIR}/terrain.wgsl"
  "shaders/terrain_layers.wgsl=${MIRT_SHADER_DIR}/terrain_layers.wgsl"
  "shaders/rock.wgsl=${MIRT_SHADER_DIR}/rock.wgsl"
  "shaders/moon.wgsl=${MIRT_SHADER_DIR}/moon.wgsl"
  "shaders/grass.wgsl=${MIRT_SHADER_DIR}/grass.wgsl"
  "shaders/weather_light.wgsl=${MIRT_SHADER_DIR}/weather_light.wgsl"
  "shaders/sky.wgsl=${MIRT_SHADER_DIR}/sky.wgsl"
  "shaders/water.wgsl=${MIRT_SHADER_DIR}/water.wgsl"
  "shaders/ocean.wgsl=${MIRT_SHADER_DIR}/ocean.wgsl"
  "shaders/water_below.wgsl=${MIRT_SHADER_DIR}/water_below.wgsl"
  "shaders/sea_ice.wgsl=${MIRT_SHADER_DIR}/sea_ice.wgsl"
  "shaders/face_paint.wgsl=${MIRT_SHADER_DIR}/face_paint.wgsl"
  "shaders/wet_figures.wgsl=${MIRT_SHADER_DIR}/wet_figures.wgsl"
  "shaders/skinned.wgsl=${MIRT_SHADER_DIR}/skinned.wgsl"
  "shaders/crowd.wgsl=${MIRT_SHADER_DIR}/crowd.wgsl"
  "shaders/crowd_draw.wgsl=${MIRT_SHADER_DIR}/crowd_draw.wgsl"
  "shaders/crowd_shadow.wgsl=${MIRT_SHADER_DIR}/crowd_shadow.wgsl"
  "shaders/crowd_bake.wgsl=${MIRT_SHADER_DIR}/crowd_bake.wgsl"
  "shaders/orbit.wgsl=${MIRT_SHADER_DIR}/orbit.wgsl"
  "shaders/bloom.wgsl=${MIRT_SHADER_DIR}/bloom.wgsl"
  "shaders/exposure.wgsl=${MIRT_SHADER_DIR}/exposure.wgsl"
  "shaders/particles.wgsl=${MIRT_SHADER_DIR}/particles.wgsl"
  "shaders/fire.wgsl=${MIRT_SHADER_DIR}/fire.wgsl"
  # Story catalogs, validated at start.
  "story/cinematics.json=${CMAKE_CURRENT_SOURCE_DIR}/cinematics/cinematics.json"
  "story/roda-voices.json=${MIRT_STORY_DIR}/roda-voices.json"
  # Bark of the generated trees, painted by tools/barkgen.
  "textures/bark-0.png=${MIRT_BAKED_BARK_DIR}/bark-0.png"
  "textures/bark-1.png=${MIRT_BAKED_BARK_DIR}/bark-1.png"
  "textures/bark-2.png=${MIRT_BAKED_BARK_DIR}/bark-2.png"
  "textures/bark-3.png=${MIRT_BAKED_BARK_DIR}/bark-3.png"
  "textures/bark-4.png=${MIRT_BAKED_BARK_DIR}/bark-4.png"
  "textures/bark-5.png=${MIRT_BAKED_BARK_DIR}/bark-5.png"
)
add_dependencies(mirt_content mirt_baked_bark)
