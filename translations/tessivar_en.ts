<?xml version="1.0" encoding="utf-8"?>
<!DOCTYPE TS>
<TS version="2.1" language="en" sourcelanguage="zh_CN">
<context>
    <name>CacheSizeText</name>
    <message>
        <source>缓存：正在统计</source>
        <translation>Cache: measuring…</translation>
    </message>
    <message>
        <source>缓存：%1 / %2</source>
        <translation>Cache: %1 / %2</translation>
    </message>
</context>
<context>
    <name>ColourKeepingWrite</name>
    <message>
        <source>无法嵌入颜色配置文件</source>
        <translation>the colour profile cannot be embedded</translation>
    </message>
</context>
<context>
    <name>LocalPictureSelection</name>
    <message>
        <source>%1：文件不存在</source>
        <translation>%1: no such file</translation>
    </message>
    <message>
        <source>%1：没有可显示的图片</source>
        <translation>%1: no pictures to show</translation>
    </message>
</context>
<context>
    <name>MainFormSystem</name>
    <message>
        <source>Tessivar升级提示</source>
        <translation>Tessivar update</translation>
    </message>
    <message>
        <source>Tessivar需要升级才能运行</source>
        <translation>Tessivar needs to be updated before it can run</translation>
    </message>
</context>
<context>
    <name>StatusBarPage</name>
    <message>
        <source>无法连接服务器，正在重试…</source>
        <translation>Cannot reach the server, retrying…</translation>
    </message>
    <message>
        <source>无法连接服务器，显示的是上次保存的内容</source>
        <translation>Cannot reach the server: showing the content saved last time</translation>
    </message>
    <message>
        <source>图片下载失败，请检查网络后重试</source>
        <translation>The pictures could not be downloaded: check the network and try again</translation>
    </message>
</context>
<context>
    <name>TFormAbout</name>
    <message>
        <source>Tessivar 版权所有</source>
        <translation>© Tessivar</translation>
    </message>
    <message>
        <source>关于Tessivar</source>
        <translation>About Tessivar</translation>
    </message>
    <message>
        <source>版本号：%1</source>
        <translation>Version: %1</translation>
    </message>
    <message>
        <source>信息反馈：</source>
        <translation>Feedback:</translation>
    </message>
    <message>
        <source>OK</source>
        <translation>OK</translation>
    </message>
</context>
<context>
    <name>TFormMain</name>
    <message>
        <source>最大化</source>
        <translation>Maximise</translation>
    </message>
    <message>
        <source>退出</source>
        <translation>Exit</translation>
    </message>
    <message>
        <source>最小化</source>
        <translation>Minimise</translation>
    </message>
    <message>
        <source>添加本地图片</source>
        <translation>Add local pictures</translation>
    </message>
    <message>
        <source>新建收藏</source>
        <translation>New</translation>
    </message>
    <message>
        <source>删除收藏</source>
        <translation>Delete</translation>
    </message>
    <message>
        <source>关闭收藏夹</source>
        <translation>Close</translation>
    </message>
    <message>
        <source>另存为...</source>
        <translation>Save As...</translation>
    </message>
    <message>
        <source>设为桌面</source>
        <translation>Wallpaper</translation>
    </message>
    <message>
        <source>请稍等...</source>
        <translation>Please wait...</translation>
    </message>
    <message>
        <source>返回</source>
        <translation>Back</translation>
    </message>
    <message>
        <source>还原</source>
        <translation>Restore</translation>
    </message>
</context>
<context>
    <name>ViewerPage</name>
    <message>
        <source>无法读取图片</source>
        <translation>Cannot read the picture</translation>
    </message>
    <message>
        <source>▶ 幻灯片</source>
        <translation>▶ Slideshow</translation>
    </message>
    <message>
        <source>图片文件已更改或无法读取</source>
        <translation>the picture&apos;s file has changed or cannot be read</translation>
    </message>
    <message>
        <source>图片保存失败：%1</source>
        <translation>The picture was not saved: %1</translation>
    </message>
    <message>
        <source>All</source>
        <translation>All pictures</translation>
    </message>
    <message>
        <source>请手动设置壁纸，图片已保存在：
%1</source>
        <translation>Please set the wallpaper yourself; the picture is saved at:
%1</translation>
    </message>
    <message>
        <source>设置桌面壁纸失败：无法把图片保存到 %1</source>
        <translation>The wallpaper was not set: the picture cannot be saved in %1</translation>
    </message>
    <message>
        <source>无法识别当前桌面环境，%1</source>
        <translation>The desktop in use is not recognised. %1</translation>
    </message>
    <message>
        <source>设置桌面壁纸失败：找不到桌面的壁纸设置。
%1</source>
        <translation>The wallpaper was not set: the desktop&apos;s wallpaper setting was not found.
%1</translation>
    </message>
    <message>
        <source>设置桌面壁纸失败：%1 没有运行成功。
%2</source>
        <translation>The wallpaper was not set: %1 did not succeed.
%2</translation>
    </message>
</context>
</TS>
